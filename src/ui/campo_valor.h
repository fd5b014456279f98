#pragma once

#include <QLineEdit>

#include <functional>

namespace orvex {

// A money, rate or quantity field. A typed "." becomes ","; of the other
// printable keys only digits and the comma get in. Reached by Enter, Tab, an
// arrow or a click, it selects its text, so what is typed replaces it. The window keeps the
// figures in its logic: leaving the field tells it, and it writes the
// figures back, shown with two decimals (money, rates) or three (quantities
// and unit prices).
class CampoValor final : public QLineEdit
{
    Q_OBJECT

public:
    explicit CampoValor(const QString &nome, int casas = 2, QWidget *pai = nullptr);

    // The figure last written, or what the operator typed over it since.
    double valor() const;
    void defineValor(double valor);
    // The operator confirmed the window from this field: it counts as left.
    void conclui() { emit saiu(); }

signals:
    // The focus went to another field of the window (not to another window).
    void saiu();

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void focusInEvent(QFocusEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;

private:
    int m_casas;
    double m_valor = 0;
};

// When a window is confirmed from one of its money fields, that field counts
// as left: what was just typed there is taken.
void concluiCampoAtual(const QWidget *janela);

// Wires a field to its rule: leaving it hands the figure to `regra` of the
// window's calculation, then `mostra` writes every figure back.
//
//     aplicaAoSair(m_edttaxa, m_calculo, &CalculoTaxa::saiTaxa, [this] { mostra(); });
template <class Calculo>
void aplicaAoSair(CampoValor *campo, Calculo &calculo, void (Calculo::*regra)(double), std::function<void()> mostra)
{
    QObject::connect(campo, &CampoValor::saiu, campo, [campo, &calculo, regra, mostra = std::move(mostra)] {
        (calculo.*regra)(campo->valor());
        mostra();
    });
}

} // namespace orvex
