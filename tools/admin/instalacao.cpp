/*
 * Sets up a new shop and its first terminal from a NovaLoja. confereNovaLoja checks the input;
 * preparaNovaLoja refuses a terminal folder already in use and a database that belongs to another
 * CNPJ. It then creates or reuses the shop database, writes the shop's identity (and, when needed,
 * its city) in one transaction, and creates the terminal. For PostgreSQL it also rewrites the file
 * server's configuration to point at the data folder and points the terminal at that server using
 * the token file. Each finished step adds a sentence to *relato.
 */
#include "instalacao.h"

#include "loja.h"

#include "data/atualizacao.h"
#include "data/esquema.h"
#include "data/funcoes.h"
#include "data/locais.h"
#include "fiscal/consulta_cadastro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace orvex::admin {

namespace {

// Sets *erro when one was given and returns false, so callers can write return falha(...).
bool falha(QString *erro, const QString &mensagem)
{
    if (erro)
        *erro = mensagem;
    return false;
}

// The 27 two-letter state codes accepted as uf, compared in upper case.
const QStringList estados = {
    QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"), QStringLiteral("BA"),
    QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
    QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"),
    QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
    QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("SE"),
    QStringLiteral("SP"), QStringLiteral("TO")};

// Keeps only digit characters: 12.3-4 becomes 1234.
QString soDigitos(const QString &texto)
{
    QString d;
    for (QChar c : texto)
        if (c.isDigit())
            d += c;
    return d;
}

// The file server's configuration with `raiz` and `pasta-dados` set to the
// shop's data folder, every other line kept; its token file and port.
struct ConfigServidor {
    QString arquivoToken;
    // Used when the configuration has no porta line with a positive value.
    int porta = 12003;
};

bool ajustaConfigServidor(const QString &arquivo, const QString &pastaDados, ConfigServidor *lida, QString *erro)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return falha(erro, QStringLiteral("Não foi possível ler %1: %2").arg(arquivo, f.errorString()));
    QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
    f.close();
    // The file's final line break would otherwise leave an empty last line that gains a second
    // break on writing.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    bool temRaiz = false, temPasta = false;
    for (QString &linha : linhas) {
        const QString nome = linha.section(u'=', 0, 0).trimmed();
        const QString valor = linha.section(u'=', 1).trimmed();
        // Comment lines are left untouched and are never read as settings.
        if (linha.trimmed().startsWith(u'#'))
            continue;
        if (nome == u"raiz") {
            linha = QStringLiteral("raiz=") + pastaDados;
            temRaiz = true;
        } else if (nome == u"pasta-dados") {
            linha = QStringLiteral("pasta-dados=") + pastaDados;
            temPasta = true;
        } else if (nome == u"arquivo-token") {
            lida->arquivoToken = valor;
        } else if (nome == u"porta" && valor.toInt() > 0) {
            lida->porta = valor.toInt();
        }
    }
    // Missing keys are appended after all the existing lines.
    if (!temRaiz)
        linhas << QStringLiteral("raiz=") + pastaDados;
    if (!temPasta)
        linhas << QStringLiteral("pasta-dados=") + pastaDados;
    // Rewritten in place of the old one, keeping its owner and mode.
    QSaveFile novo(arquivo);
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file in place.
    if (!novo.open(QIODevice::WriteOnly) || novo.write((linhas.join(u'\n') + u'\n').toUtf8()) < 0 || !novo.commit())
        return falha(erro, QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, novo.errorString()));
    return true;
}

} // namespace

// Returns every problem, one per line. An empty string means the data can be used.
QString confereNovaLoja(const NovaLoja &loja)
{
    QStringList problemas;
    if (loja.nome.trimmed().isEmpty())
        problemas << QStringLiteral("Falta o nome da loja.");
    // The CNPJ may carry punctuation; its digits must number 14 and pass documento_valido.
    if (const QString d = soDigitos(loja.cnpj); d.size() != 14 || !documento_valido(d))
        problemas << QStringLiteral("O CNPJ %1 é inválido.").arg(loja.cnpj);
    if (!estados.contains(loja.uf.trimmed().toUpper()))
        problemas << QStringLiteral("Estado inválido: '%1' (use a sigla, por exemplo SP).").arg(loja.uf);
    if (loja.cidade.trimmed().isEmpty())
        problemas << QStringLiteral("Falta a cidade da loja.");
    static const QRegularExpression sete(QStringLiteral("^\\d{7}$"));
    // The IBGE code is optional, but when given it must be exactly seven digits.
    if (!loja.ibge.isEmpty() && !sete.match(loja.ibge).hasMatch())
        problemas << QStringLiteral("O código IBGE da cidade tem sete dígitos: '%1'.").arg(loja.ibge);
    if (loja.terminal.isEmpty())
        problemas << QStringLiteral("Falta a pasta do terminal.");
    return problemas.join(u'\n');
}

bool preparaNovaLoja(const NovaLoja &loja, QString *relato, QString *erro)
{
    if (const QString problemas = confereNovaLoja(loja); !problemas.isEmpty())
        return falha(erro, problemas);
    // A folder that already holds a terminal database is refused before anything is written.
    if (QFileInfo::exists(QDir(loja.terminal).filePath(locais::bancoTerminal)))
        return falha(erro, QStringLiteral("A pasta %1 já tem um terminal.").arg(loja.terminal));
    QStringList feito;

    // Another shop's database is never renamed: a second run only adds a terminal.
    {
        Banco existente(esquemaLoja());
        QString ignorado;
        // An open failure here is ignored, since the database may not exist yet. A CNPJ is
        // compared only when the schema version is above zero and sistema holds one.
        if (existente.abre(loja.banco, false, &ignorado) && versaoDoBanco(existente) > 0) {
            auto q = existente.consulta(QStringLiteral("SELECT cnpj FROM sistema"));
            const QString atual = q && q->next() ? soDigitos(q->value(0).toString()) : QString();
            if (!atual.isEmpty() && atual != soDigitos(loja.cnpj))
                return falha(erro, QStringLiteral("Este banco já é de outra loja (CNPJ %1).").arg(formata_cnpj(atual)));
        }
    }

    // criaLoja runs even on an existing database; the check above only rules out another shop's.
    if (!criaLoja(loja.banco, erro))
        return false;
    {
        Banco banco(esquemaLoja());
        if (!banco.abre(loja.banco, false, erro))
            return false;
        const QString uf = loja.uf.trimmed().toUpper();
        Transacao t(banco);
        // The shop data goes into sistema row 1. The name fills both razao and fantasia, and the
        // CNPJ is stored formatted.
        t.atualiza(QStringLiteral("sistema"), {{QStringLiteral("razao"), loja.nome.trimmed()},
                                               {QStringLiteral("fantasia"), loja.nome.trimmed()},
                                               {QStringLiteral("cnpj"), formata_cnpj(soDigitos(loja.cnpj))},
                                               {QStringLiteral("uf"), uf},
                                               {QStringLiteral("cidade"), loja.cidade.trimmed()}},
                   QStringLiteral("codigo = ?"), {1});
        if (!loja.ibge.isEmpty()) {
            auto existe = banco.consulta(QStringLiteral("SELECT count(*) FROM cidades WHERE id = ?"), {loja.ibge}, erro);
            if (!existe || !existe->next())
                return false;
            // A city unknown by its IBGE id is added with codigo one past the largest, so a table
            // whose largest codigo is 5570 gives 5571. Its codigouf is the first two digits of the
            // IBGE code.
            if (existe->value(0).toInt() == 0) {
                auto maior = banco.consulta(QStringLiteral("SELECT coalesce(max(codigo), 0) FROM cidades"), {}, erro);
                if (!maior || !maior->next())
                    return false;
                t.insere(QStringLiteral("cidades"), {{QStringLiteral("id"), loja.ibge},
                                                     {QStringLiteral("codigouf"), loja.ibge.left(2)},
                                                     {QStringLiteral("uf"), uf},
                                                     {QStringLiteral("codigo"), maior->value(0).toInt() + 1},
                                                     {QStringLiteral("cidade"), loja.cidade.trimmed()}});
            }
        }
        // sistema and cidades are committed together.
        if (!t.commit())
            return falha(erro, QStringLiteral("Não foi possível gravar os dados da loja: %1").arg(t.erro()));
    }
    feito << QStringLiteral("Loja %1 (%2) criada.").arg(loja.nome.trimmed(), formata_cnpj(soDigitos(loja.cnpj)));

    // /srv/orvex/dados is used when no data folder was given.
    const QString pastaDados = loja.pastaDados.isEmpty() ? QStringLiteral("/srv/orvex/dados") : loja.pastaDados;
    if (!confereLoja(loja.banco, erro) || !criaTerminal(loja.terminal, loja.banco, erro, pastaDados))
        return false;
    feito << QStringLiteral("Terminal criado em %1.").arg(QDir(loja.terminal).absolutePath());

    if (loja.banco.motor == Motor::PostgreSQL) {
        // Without a readable configuration on this machine, the report says what to set on the
        // server by hand.
        if (loja.configServidor.isEmpty() || !QFileInfo::exists(loja.configServidor)) {
            feito << QStringLiteral("Sem servidor de arquivos nesta máquina: no servidor, ponha raiz=%1 e pasta-dados=%1 "
                                    "em /etc/orvex/fileserver.conf e rode orvex-admin file-server %2 --host SERVIDOR.")
                         .arg(pastaDados, loja.terminal);
        } else {
            ConfigServidor config;
            if (!ajustaConfigServidor(loja.configServidor, pastaDados, &config, erro))
                return false;
            feito << QStringLiteral("Servidor de arquivos configurado em %1 (pasta de dados %2); reinicie-o: "
                                    "systemctl restart orvex-fileserver")
                         .arg(loja.configServidor, pastaDados);
            QFile token(config.arquivoToken);
            // Without a readable token file, the terminal is left unpointed and the report
            // explains how to do it.
            if (config.arquivoToken.isEmpty() || !token.open(QIODevice::ReadOnly)) {
                feito << QStringLiteral("O token do servidor não pôde ser lido aqui: rode orvex-admin file-server %1 "
                                        "--host SERVIDOR com ORVEX_TOKEN_ARQUIVOS.")
                             .arg(loja.terminal);
            } else {
                // Only the first line of the token file, trimmed, is used as the secret. The
                // terminal gets the database host and the port read from the configuration.
                const QString segredo = QString::fromUtf8(token.readLine()).trimmed();
                if (!apontaServidorArquivos(loja.terminal, loja.banco.host, config.porta, segredo, erro))
                    return false;
                feito << QStringLiteral("Terminal apontado para o servidor de arquivos %1:%2.").arg(loja.banco.host).arg(config.porta);
            }
        }
    }
    if (relato)
        *relato = feito.join(u'\n');
    return true;
}

} // namespace orvex::admin
