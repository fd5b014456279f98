#pragma once

#include <QDialog>

#include <optional>

class QPlainTextEdit;

namespace orvex {

// "Documento complementar de venda": a free text of several lines under a
// prompt. "F2 - Ok" returns the text; "ESC - Cancelar" returns nothing, so
// the caller keeps what it had. Enter starts a new line.
//
// The sale screen keeps the text as its complementary-document lines; the
// quote asks for its observations with its own caption and prompt:
//
//     if (auto linhas = frmobscf::edita(documentoComplementar, frmobscf::legendaPadrao, {}, this))
//         documentoComplementar = *linhas;
//     const auto obs = frmobscf::edita({}, QStringLiteral("ORÇAMENTO - Obs."),
//                                      QStringLiteral("Observações para o orçamento"), this);
class frmobscf final : public QDialog
{
    Q_OBJECT

public:
    static inline const QString legendaPadrao = QStringLiteral("Documento complementar de venda");

    // An empty prompt shows the caption above the text.
    frmobscf(const QString &texto, const QString &legenda = legendaPadrao, const QString &pergunta = {},
             QWidget *pai = nullptr);

    // Shows the dialog modally with the text there is; the text as it was
    // left with F2, or nothing after Esc.
    static std::optional<QString> edita(const QString &texto, const QString &legenda = legendaPadrao,
                                        const QString &pergunta = {}, QWidget *pai = nullptr);

    QPlainTextEdit *memo() const { return m_memo; }
    QString texto() const;

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    QPlainTextEdit *m_memo;
};

} // namespace orvex
