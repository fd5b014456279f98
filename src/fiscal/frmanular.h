#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

namespace orvex {

class Interacao;

// "Inutilização de numeração": a number and the reason for voiding it at the
// authoriser, typed by the operator (the NFC-e manager opens it). The reason
// is kept in capitals, without quotes, up to 50 characters, and must be
// longer than 15; "&Inutilizar" runs the voiding, tells its real outcome and
// closes.
class frmanular final : public QDialog
{
    Q_OBJECT

public:
    // The voiding itself (InutilizarNumeroManual): true when done, else why not in *erro.
    using Inutiliza = std::function<bool(int numero, const QString &justificativa, QString *erro)>;

    frmanular(Interacao &interacao, Inutiliza inutiliza, QWidget *pai = nullptr);

    QLineEdit *campoMotivo() const { return m_edtmotivo; }
    QLineEdit *campoNumero() const { return m_edtnumeroi; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void inutiliza();

    Interacao &m_interacao;
    Inutiliza m_inutiliza;
    QLineEdit *m_edtmotivo;
    QLineEdit *m_edtnumeroi;
};

} // namespace orvex
