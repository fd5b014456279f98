#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace orvex {

class AcoesProduto;

// "Edição de informações": the notes of one product. "&Salvar" stores them
// (and the search text that makes their words findable) and closes; when
// that fails the message is shown and the window stays open with the text
// as typed. Esc closes without saving.
//
//     frmobsprod::edita(acoes, codigo, this);
class frmobsprod final : public QDialog
{
    Q_OBJECT

public:
    frmobsprod(const AcoesProduto &acoes, int codigo, const QString &notas, QWidget *pai = nullptr);

    // Reads the product's notes and opens them; true when they were saved.
    // Notes that cannot be read are not opened (the reason was shown).
    static bool edita(const AcoesProduto &acoes, int codigo, QWidget *pai = nullptr);

    QPlainTextEdit *memo() const { return m_memo; }

private:
    void salva();

    const AcoesProduto &m_acoes;
    int m_codigo;
    QPlainTextEdit *m_memo;
};

} // namespace orvex
