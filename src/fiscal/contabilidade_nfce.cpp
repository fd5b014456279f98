/*
 * Builds what a period's NFC-e sales send to the accountant: a payment-method report and one ZIP
 * of the authorised XML files. FiltroNfce::condicao turns the filter into a WHERE fragment with
 * bound values, which both totais_por_forma and pacote_contabilidade use. pacote_contabilidade
 * writes "formas.txt" from totais_por_forma and relatorio_formas. It then selects the documents
 * that still stand and copies each XML through ArquivosDados into the working folder's "xml_temp".
 * Finally it packs the copies with libzip and deletes them, whether packing succeeded or not.
 */
#include "contabilidade_nfce.h"

#include "registro_nfce.h"

#include "data/banco.h"
#include "data/funcoes.h"
#include "net/arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

namespace orvex {

namespace {

// Returns std::nullopt so an optional-returning caller can write `return falha(erro, ...)`; the
// message is only stored when the caller passed an erro pointer.
std::nullopt_t falha(QString *erro, const QString &mensagem)
{
    if (erro)
        *erro = mensagem;
    return std::nullopt;
}

} // namespace

std::pair<QString, QVariantList> FiltroNfce::condicao(const QString &prefixo) const
{
    // The prefix is pasted before each column, so prefix "nfce." gives "nfce.nfce_data_emissao >=
    // ?"; both dates are inclusive bounds bound in this order.
    QString sql = QStringLiteral("%1nfce_data_emissao >= ? AND %1nfce_data_emissao <= ?").arg(prefixo);
    QVariantList valores{inicio, fim};
    switch (situacao) {
    case SituacaoNfce::Canceladas:
        sql += QStringLiteral(" AND %1nfce_cancelada IS TRUE").arg(prefixo);
        break;
    case SituacaoNfce::Enviadas:
        // Enviadas excludes cancelled documents, while NaoEnviadas does not look at the cancelled
        // flag at all.
        sql += QStringLiteral(" AND %1NFCe_Transmitida IS TRUE AND %1nfce_cancelada IS NOT TRUE").arg(prefixo);
        break;
    case SituacaoNfce::NaoEnviadas:
        sql += QStringLiteral(" AND %1NFCe_Transmitida IS NOT TRUE").arg(prefixo);
        break;
    case SituacaoNfce::Todas:
        break;
    }
    // A blank or all-space name adds no clause; otherwise " Ana " is bound as "%Ana%", so it
    // matches anywhere in the name and never reaches the SQL text.
    if (!nome.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND %1destinatario_nome LIKE ?").arg(prefixo);
        valores << u'%' + nome.trimmed() + u'%';
    }
    return {sql, valores};
}

QList<TotalForma> totais_por_forma(const Banco &loja, const FiltroNfce &filtro, QString *erro)
{
    // The columns are qualified because the condition runs over nfce joined with nfce2 on the
    // document number.
    const auto [condicao, valores] = filtro.condicao(QStringLiteral("nfce."));
    auto q = loja.consulta(QStringLiteral("SELECT nfce2.forma, SUM(nfce2.valor) FROM nfce2 JOIN nfce ON nfce.numero = "
                                          "nfce2.numero WHERE %1 GROUP BY nfce2.forma ORDER BY nfce2.forma")
                               .arg(condicao),
                           valores, erro);
    QList<TotalForma> totais;
    // A failed query leaves q empty and gives an empty list; the caller sees the failure only
    // through erro.
    while (q && q->next())
        totais << TotalForma{q->value(0).toString(), arredonda_abnt(q->value(1).toDouble(), 2)};
    return totais;
}

QStringList relatorio_formas(const QDate &inicio, const QDate &fim, const QList<TotalForma> &totais)
{
    const QString dia = QStringLiteral("dd/MM/yyyy");
    const QString regua = QStringLiteral("==================== ==============");
    QStringList linhas{QStringLiteral("RELATORIO DE FORMAS DE PAGAMENTO NA EMISSÂO DE NFCe "),
                       QStringLiteral("Do período de %1 a %2").arg(inicio.toString(dia), fim.toString(dia)),
                       QStringLiteral("  "), QStringLiteral(" Forma de Pagamento     Valor R$   "), regua};
    for (const TotalForma &t : totais)
        linhas << t.forma.left(20).leftJustified(20) + u' ' + formata_valor(t.valor);
    linhas << regua;
    return linhas;
}

std::optional<PacoteContabilidade> pacote_contabilidade(const Banco &loja, ArquivosDados &arquivos,
                                                        const QString &pastaDados, const QString &pastaTrabalho,
                                                        const FiltroNfce &filtro, QString *erro)
{
    const QDir trabalho(pastaTrabalho);
    PacoteContabilidade p;
    p.formas = trabalho.filePath(QStringLiteral("formas.txt"));
    const auto totais = totais_por_forma(loja, filtro, erro);
    // The lines are joined with CR LF and one more CR LF ends the last line; this report is
    // written even when no totals were found.
    if (!grava_atomico(p.formas, (relatorio_formas(filtro.inicio, filtro.fim, totais).join(QStringLiteral("\r\n")) +
                                  QStringLiteral("\r\n"))
                                     .toUtf8()))
        return falha(erro, QStringLiteral("Não foi possível gravar %1.").arg(p.formas));

    auto cnpj = loja.consulta(QStringLiteral("SELECT cnpj FROM sistema"), {}, erro);
    if (!cnpj)
        return std::nullopt;
    // With no row in sistema the CNPJ part of the ZIP name is empty, leaving
    // "XML_NFCe__<start>_<end>.zip".
    const QString digitos = cnpj->next() ? so_digitos(cnpj->value(0).toString()) : QString();
    const QString temp = trabalho.filePath(QStringLiteral("xml_temp"));
    if (!QDir().mkpath(temp))
        return falha(erro, QStringLiteral("Não foi possível criar a pasta %1.").arg(temp));
    const QString dia = QStringLiteral("yyyy-MM-dd");
    p.zip = QDir(temp).filePath(QStringLiteral("XML_NFCe_%1_%2_%3.zip")
                                    .arg(digitos, filtro.inicio.toString(dia), filtro.fim.toString(dia)));

    // Only what the tax authority authorised and still stands.
    const auto [condicao, valores] = filtro.condicao();
    // The XML file name column must be non-empty; rows are read in document-number order, so the
    // ZIP entries are added in that order.
    auto docs = loja.consulta(QStringLiteral("SELECT nfce_numero, arquivo_XML_Enviado FROM nfce WHERE %1 AND NFCe_Transmitida "
                                             "IS TRUE AND nfce_cancelada IS NOT TRUE AND NFCe_Denegada IS NOT TRUE AND "
                                             "arquivo_XML_Enviado <> '' ORDER BY nfce_numero")
                                  .arg(condicao),
                              valores, erro);
    if (!docs)
        return std::nullopt;
    QStringList copias;
    // Removes every copy made so far; it runs on each failure after copying starts and after
    // packing.
    auto limpa = [&copias] {
        for (const QString &c : std::as_const(copias))
            QFile::remove(c);
    };
    while (docs->next()) {
        const QString nome = docs->value(1).toString().trimmed();
        // A row whose file name fails nome_de_arquivo_valido is skipped silently and does not
        // count toward documentos.
        if (!nome_de_arquivo_valido(nome))
            continue;
        const auto xml = arquivos.recebe_texto(pasta_xml_nfce(pastaDados), nome);
        const QString copia = QDir(temp).filePath(nome);
        // A read failure or write failure of any one XML abandons the whole package; copies
        // already made are deleted first.
        if (!xml || !grava_atomico(copia, xml->toUtf8())) {
            limpa();
            return falha(erro, QStringLiteral("Não foi possível ler o XML %1 da NFC-e %2.").arg(nome).arg(docs->value(0).toInt()));
        }
        copias << copia;
    }

    if (copias.isEmpty())
        return falha(erro, QStringLiteral("Não há NFC-e autorizada no período para enviar."));
    // Any ZIP left from an earlier run is deleted, so a failed open never leaves a stale archive
    // under the expected name.
    QFile::remove(p.zip);
    int codigo = 0;
    // Owned by zip_discard, so every early exit drops the archive without writing it.
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(QFile::encodeName(p.zip).constData(), ZIP_CREATE | ZIP_TRUNCATE,
                                                                &codigo),
                                                       &zip_discard);
    bool ok = zip != nullptr;
    for (const QString &c : std::as_const(copias)) {
        if (!ok)
            break;
        zip_source_t *fonte = zip_source_file(zip.get(), QFile::encodeName(c).constData(), 0, -1);
        // Entries are named by the copy's bare file name, stored as UTF-8.
        ok = fonte && zip_file_add(zip.get(), QFileInfo(c).fileName().toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8) >= 0;
        // When zip_file_add fails the source still belongs to the caller and must be freed here;
        // on success the archive owns it.
        if (fonte && !ok)
            zip_source_free(fonte);
    }
    // zip_close writes the archive (the copies are read then); only then are they removed.
    ok = ok && zip_close(zip.get()) == 0;
    // A successful zip_close has already freed the handle, so ownership is released to stop
    // zip_discard running on it a second time.
    if (ok)
        (void)zip.release();
    limpa();
    if (!ok) {
        QFile::remove(p.zip);
        return falha(erro, QStringLiteral("Não foi possível compactar os XML em %1.").arg(p.zip));
    }
    // Counts only the copies actually packed, which can be fewer than the rows selected.
    p.documentos = int(copias.size());
    return p;
}

} // namespace orvex
