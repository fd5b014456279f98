/*
 * Creates or upgrades the database's tables to the program's declared schema and records the
 * version reached in a one-row table. Existing tables, columns and indexes are read once, and only
 * what is absent is created, all inside one Transacao, so a failure anywhere rolls everything
 * back. avancaChaves runs each table's key-generator statement in a single transaction as well.
 */
#include "atualizacao.h"

#include "banco.h"

namespace orvex {

namespace {

const QString tabelaVersao = QStringLiteral("versao_esquema");

// Steps that plain additions cannot express (renames, data moves), by the
// version they lead to. Additions of tables, columns and indexes need no step.
using Passo = bool (*)(Transacao &);
const QList<QPair<int, Passo>> passosEntreVersoes = {};

} // namespace

int versaoDoBanco(const Banco &banco)
{
    // Without the version table the database counts as version 0, so every missing object gets
    // created.
    if (!banco.dialeto().tabelasExistentes(banco.db()).contains(tabelaVersao))
        return 0;
    auto q = banco.consulta(QStringLiteral("SELECT MAX(versao) FROM ") + tabelaVersao);
    // A failed query or an empty table (MAX gives NULL) also reads as 0.
    return q && q->next() ? q->value(0).toInt() : 0;
}

bool atualizaEsquema(const Banco &banco, QString *erro)
{
    const Esquema &esquema = banco.esquema();
    const Dialeto &dialeto = banco.dialeto();
    const int versao = versaoDoBanco(banco);
    // Checked before any change, so a newer database is never touched.
    if (versao > esquema.versao) {
        if (erro)
            *erro = QStringLiteral("O banco de dados está na versão %1 do esquema, mais nova que a deste programa (%2). "
                                   "Atualize o Orvex.")
                        .arg(versao)
                        .arg(esquema.versao);
        return false;
    }

    // Read before the transaction starts; lookups compare lowercase names, as `tabela.coluna` for
    // columns.
    const QStringList tabelas = dialeto.tabelasExistentes(banco.db());
    const QStringList indices = dialeto.indicesExistentes(banco.db());
    const QSet<QString> colunas = dialeto.colunasExistentes(banco.db());

    Transacao t(banco);
    if (!tabelas.contains(tabelaVersao))
        t.executa(QStringLiteral("CREATE TABLE %1 (versao INTEGER NOT NULL)").arg(tabelaVersao));

    for (const Tabela &tabela : esquema.tabelas) {
        // A table created now gets no column or index checks: `continue` skips them.
        if (!tabelas.contains(tabela.nome.toLower())) {
            for (const QString &sql : dialeto.criaTabela(tabela))
                t.executa(sql);
            continue;
        }
        for (const Coluna &coluna : tabela.colunas)
            if (!colunas.contains(tabela.nome.toLower() + u'.' + coluna.nome.toLower()))
                t.executa(dialeto.adicionaColuna(tabela, coluna));
        for (const Indice &indice : tabela.indices)
            if (!indices.contains(Dialeto::nomeIndice(tabela, indice)))
                for (const QString &sql : dialeto.criaIndice(tabela, indice))
                    t.executa(sql);
        // The word search is taken as present when an index named `<table>_palavras` exists.
        if (!tabela.palavras.isEmpty() && !indices.contains(tabela.nome.toLower() + QStringLiteral("_palavras")))
            for (const QString &sql : dialeto.criaPalavras(tabela))
                t.executa(sql);
    }

    // A step runs only when its target lies above the stored version and no higher than the
    // program's; the loop stops at the first step that returns false.
    for (const auto &[alvo, passo] : passosEntreVersoes)
        if (alvo > versao && alvo <= esquema.versao && t.ok() && !passo(t))
            break;

    // The version row is replaced, not added, so the table keeps a single row.
    if (versao != esquema.versao) {
        t.executa(QStringLiteral("DELETE FROM ") + tabelaVersao);
        t.executa(QStringLiteral("INSERT INTO %1 (versao) VALUES (?)").arg(tabelaVersao), {esquema.versao});
    }
    // Any failed statement makes commit refuse; the Transacao destructor then rolls back all of
    // it.
    if (!t.commit()) {
        if (erro)
            *erro = QStringLiteral("Falha ao criar ou atualizar o banco de dados: %1").arg(t.erro());
        return false;
    }
    return true;
}

bool avancaChaves(const Banco &banco, QString *erro)
{
    Transacao t(banco);
    for (const Tabela &tabela : banco.esquema().tabelas)
        for (const QString &sql : banco.dialeto().avancaChave(tabela))
            t.executa(sql);
    if (!t.commit()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

} // namespace orvex
