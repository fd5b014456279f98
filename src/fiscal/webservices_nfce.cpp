/*
 * Loads and queries the table of NFC-e service addresses by state, environment and service. Rows
 * read from TSV text and later lookups both go through chaveTabela, so names match however their
 * case, spacing or synonym is written. A table comes from text, from a file, from the terminal's
 * working folder, or from the compiled-in resource, which is loaded once and kept.
 */
#include "webservices_nfce.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace orvex {

namespace {

// Builds the key "UF|tpAmb|service". For example " sp", 2, "QRCode" becomes "SP|2|nfeconsultaqr".
// Synonyms are looked up after lowercasing, so the keys in sinonimos must be lower case.
QString chaveTabela(const QString &uf, int tpAmb, const QString &servico)
{
    static const QHash<QString, QString> sinonimos = {
        {QStringLiteral("qrcode"), QStringLiteral("nfeconsultaqr")},
        {QStringLiteral("recepcaoevento4"), QStringLiteral("nferecepcaoevento4")},
    };
    const QString nome = servico.trimmed().toLower();
    return QStringLiteral("%1|%2|%3").arg(uf.trimmed().toUpper(), QString::number(tpAmb), sinonimos.value(nome, nome));
}

} // namespace

std::optional<TabelaWebservices> TabelaWebservices::deTexto(const QByteArray &tsv, QString *erro)
{
    QString ignorado;
    if (!erro)
        erro = &ignorado;
    // Columns are found by name, so their order is free and extra columns such as versao are
    // ignored. The header names must match exactly, in lower case.
    const QList<QByteArray> linhas = tsv.split('\n');
    const QList<QByteArray> cabecalho = linhas.value(0).trimmed().split('\t');
    const qsizetype colUf = cabecalho.indexOf("uf");
    const qsizetype colAmbiente = cabecalho.indexOf("ambiente");
    const qsizetype colServico = cabecalho.indexOf("servico");
    const qsizetype colUrl = cabecalho.indexOf("url");
    if (colUf < 0 || colAmbiente < 0 || colServico < 0 || colUrl < 0) {
        *erro = QStringLiteral("A tabela de web services precisa das colunas uf, ambiente, servico e url");
        return std::nullopt;
    }
    TabelaWebservices tabela;
    // Blank lines are skipped, but any malformed row fails the whole table, so no partial table is
    // returned. A repeated key keeps the later row's address.
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QByteArray linha = linhas.at(i).trimmed();
        if (linha.isEmpty())
            continue;
        const QList<QByteArray> campos = linha.split('\t');
        bool ok = false;
        const int ambiente = campos.value(colAmbiente).toInt(&ok);
        const QString url = QString::fromUtf8(campos.value(colUrl)).trimmed();
        // Each row must have exactly as many fields as the header, an environment of 1 or 2 and a
        // non-empty URL.
        if (campos.size() != cabecalho.size() || !ok || (ambiente != 1 && ambiente != 2) || url.isEmpty()) {
            *erro = QStringLiteral("Linha %1 da tabela de web services inválida").arg(i + 1);
            return std::nullopt;
        }
        tabela.m_enderecos.insert(
            chaveTabela(QString::fromUtf8(campos.value(colUf)), ambiente, QString::fromUtf8(campos.value(colServico))),
            url);
    }
    return tabela;
}

std::optional<TabelaWebservices> TabelaWebservices::deArquivo(const QString &arquivo, QString *erro)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível abrir a tabela de web services %1: %2")
                        .arg(QDir::toNativeSeparators(arquivo), f.errorString());
        return std::nullopt;
    }
    return deTexto(f.readAll(), erro);
}

std::optional<TabelaWebservices> TabelaWebservices::doTerminal(const QString &pastaTrabalho, QString *erro)
{
    const QString arquivo = QDir(pastaTrabalho).filePath(QStringLiteral("nfce-webservices.tsv"));
    // A shop file that exists but fails to load gives nothing, with the reason, rather than
    // falling back to the compiled-in table.
    return QFileInfo::exists(arquivo) ? deArquivo(arquivo, erro) : embutida();
}

const TabelaWebservices &TabelaWebservices::embutida()
{
    // A resource of this library: it is there, and its shape is checked by the tests.
    static const TabelaWebservices tabela =
        deArquivo(QStringLiteral(":/fiscal/nfce-webservices.tsv"), nullptr).value_or(TabelaWebservices());
    return tabela;
}

std::optional<QString> TabelaWebservices::endereco(const QString &uf, int tpAmb, const QString &servico,
                                                   int modelo) const
{
    // Any model other than 65 gives nothing before the table is consulted.
    if (modelo != 65)
        return std::nullopt;
    const auto i = m_enderecos.constFind(chaveTabela(uf, tpAmb, servico));
    if (i == m_enderecos.constEnd())
        return std::nullopt;
    return *i;
}

std::optional<QString> endereco_nfce(const QString &uf, int tpAmb, const QString &servico, int modelo)
{
    return TabelaWebservices::embutida().endereco(uf, tpAmb, servico, modelo);
}

} // namespace orvex
