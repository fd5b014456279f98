#pragma once

#include <QString>
#include <QVariantList>

namespace orvex {

class Banco;

// A batch of statements that must land together. Each statement is appended
// to a file of the terminal's "temp" folder as soon as it is written (one
// line: the statement and its bound values), so a batch interrupted by a
// crash can still be read; executa_script runs the whole file in one
// transaction.
class Script
{
public:
    Script(const QString &pastaTrabalho, const QString &nome);

    // grava_script: appends one statement; false when the file cannot be written.
    bool grava(const QString &sql, const QVariantList &valores = {});
    // A statement that must change exactly `linhas` rows; otherwise the whole
    // batch fails with `mensagem` (a voucher or title another terminal settled first).
    bool grava(const QString &sql, const QVariantList &valores, int linhas, const QString &mensagem);
    QString arquivo() const { return m_arquivo; }
    bool existe() const;

private:
    QString m_arquivo;
};

struct ResultadoScript {
    enum Situacao { Ausente, Executado, Falhou } situacao = Ausente;
    QString erro;
    QString arquivoGuardado; // where a failed batch was kept
};

// executa_script: runs the batch in one transaction. On any error everything
// is rolled back, the file is kept under a new name for diagnosis and the
// failure is reported; after the commit the file is deleted, unless `manter`.
// A deadlock or serialization failure (another terminal in the way) is
// retried up to `tentativas` times in all.
ResultadoScript executa_script(const Banco &banco, const Script &script, bool manter = false, int tentativas = 1);

} // namespace orvex
