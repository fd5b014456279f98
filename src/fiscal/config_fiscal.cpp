/*
 * Loads the shop's fiscal settings from the database and the terminal's web-service tuning from
 * confnf.xml, and derives the mail account. ConfigFiscal::le maps the first row of confignf column
 * by column. AjustesWebServices reads and writes the XML through the one list of names in campos,
 * so both directions share names and order. carrega falls back to defaults and rewrites the file
 * when it is missing or unparsable.
 */
#include "config_fiscal.h"

#include "data/banco.h"
#include "data/config_loja.h"
#include "net/arquivos.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace orvex {

std::optional<ConfigFiscal> ConfigFiscal::le(const Banco &loja, QString *erro)
{
    auto q = loja.consulta(QStringLiteral("SELECT * FROM confignf"), {}, erro);
    if (!q)
        return std::nullopt;
    ConfigFiscal c;
    // A table with no row gives the defaults, not an error; only a failed query yields nullopt.
    if (!q->next())
        return c;
    // A column absent from the row reads as an invalid QVariant, so its field becomes empty, 0 or
    // false.
    const QSqlRecord r = q->record();
    auto texto = [&r](const char *campo) { return r.value(QString::fromLatin1(campo)).toString(); };
    auto inteiro = [&r](const char *campo) { return r.value(QString::fromLatin1(campo)).toInt(); };
    auto booleano = [&r](const char *campo) { return r.value(QString::fromLatin1(campo)).toBool(); };
    c.operacao = inteiro("operacao");
    c.serie = texto("serie");
    c.pastalogo = texto("pastalogo");
    c.pasta = texto("pasta");
    c.crt = inteiro("crt");
    for (int i = 0; i < 4; ++i)
        c.obs[i] = r.value(QStringLiteral("obs%1").arg(i + 1)).toString();
    c.tributos_nacionais = r.value(QStringLiteral("tributos_nacionais")).toDouble();
    c.NFCE_token = texto("NFCE_token");
    c.NFCE_id_token = texto("NFCE_id_token");
    c.NFCE_Motivo_Cancelamento = texto("NFCE_Motivo_Cancelamento");
    c.NFCE_Emitir_Contingencia = booleano("NFCE_Emitir_Contingencia");
    c.NFCe_Servicos_forma = inteiro("NFCe_Servicos_forma");
    c.NFCe_Despesas_forma = inteiro("NFCe_Despesas_forma");
    c.NFCe_NCM_Servicos = texto("NFCe_NCM_Servicos");
    c.NFCe_NCM_Despesas = texto("NFCe_NCM_Despesas");
    c.NFCE_ST_Cfop = texto("NFCE_ST_Cfop");
    c.NFCE_ST_Cst = texto("NFCE_ST_Cst");
    c.NFCE_sem_ST_Cfop = texto("NFCE_sem_ST_Cfop");
    c.NFCE_sem_ST_Cst = texto("NFCE_sem_ST_Cst");
    // A null or empty NFCE_Serie leaves the optional unset, so serieNfce() falls back to series 1.
    if (const QVariant serie = r.value(QStringLiteral("NFCE_Serie")); !serie.isNull() && !serie.toString().isEmpty())
        c.NFCE_Serie = serie.toInt();
    c.NFCe_pag_igual_prod_os = booleano("NFCe_pag_igual_prod_os");
    c.aliqfixasreformatrib2026 = booleano("aliqfixasreformatrib2026");
    c.smtp_host = texto("smtp_host");
    c.smtp_porta = inteiro("smtp_porta");
    c.smtp_user = texto("smtp_user");
    c.smtp_senha = texto("smtp_senha");
    c.smtp_ssl = booleano("smtp_ssl");
    c.smtp_tls = booleano("smtp_tls");
    c.smtp_cc = texto("smtp_cc");
    return c;
}

namespace {

// The fields of the file, in its order, with where each one lives.
template <class A, class F>
void campos(A &a, F &&f)
{
    // Each call passes the element name and a reference to the member; for a const
    // AjustesWebServices the references are const, which lets grava reuse the list.
    f("AguardarConsultaRet", a.AguardarConsultaRet);
    f("AjustaAguardaConsultaRet", a.AjustaAguardaConsultaRet);
    f("IntervaloTentativas", a.IntervaloTentativas);
    f("Tentativas", a.Tentativas);
    f("TimeOut", a.TimeOut);
    f("SSLCryptLib", a.SSLCryptLib);
    f("SSLHttpLib", a.SSLHttpLib);
    f("SSLLib", a.SSLLib);
    f("SSLXmlSignLib", a.SSLXmlSignLib);
    f("NFCE_NFE_TLS_Protocolo", a.NFCE_NFE_TLS_Protocolo);
    f("retentativas", a.retentativas);
}

} // namespace

AjustesWebServices AjustesWebServices::carrega(const QString &pastaTrabalho, bool paraNFe)
{
    const QString arquivo = QDir(pastaTrabalho).filePath(arquivoAjustesWebServices);
    AjustesWebServices a;
    // These codes replace the defaults before the file is read, so a missing file is created with
    // them and fields absent from the file keep them.
    if (paraNFe) {
        a.SSLCryptLib = 2;
        a.SSLHttpLib = 4;
        a.SSLLib = 3;
        a.SSLXmlSignLib = 3;
        a.NFCE_NFE_TLS_Protocolo = 0;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        a.grava(arquivo);
        return a;
    }
    QXmlStreamReader xml(&f);
    AjustesWebServices lido = a;
    // A root other than confnf skips every field without an XML error, so the defaults come back
    // and the file is left untouched.
    bool valido = xml.readNextStartElement() && xml.name() == u"confnf";
    while (valido && xml.readNextStartElement()) {
        const QString nome = xml.name().toString();
        // readElementText leaves the reader on the child's end tag, so the next
        // readNextStartElement reaches the following sibling or stops at confnf's close.
        const QString texto = xml.readElementText().trimmed();
        campos(lido, [&](const char *campo, auto &valor) {
            if (nome != QLatin1String(campo))
                return;
            if constexpr (std::is_same_v<std::decay_t<decltype(valor)>, bool>) {
                // Booleans are true only for "true" in any case; an integer that does not parse
                // keeps the value it had.
                valor = texto.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
            } else {
                bool ok = false;
                const int n = texto.toInt(&ok);
                if (ok)
                    valor = n;
            }
        });
    }
    // Fields were read into a copy, so on a parse error every partial value is dropped.
    if (xml.hasError()) {
        a.grava(arquivo); // damaged: rewritten with the defaults
        return a;
    }
    return lido;
}

bool AjustesWebServices::grava(const QString &arquivo) const
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("confnf"));
    campos(*this, [&](const char *campo, const auto &valor) {
        if constexpr (std::is_same_v<std::decay_t<decltype(valor)>, bool>)
            xml.writeTextElement(QString::fromLatin1(campo), valor ? QStringLiteral("true") : QStringLiteral("false"));
        else
            xml.writeTextElement(QString::fromLatin1(campo), QString::number(valor));
    });
    xml.writeEndElement();
    xml.writeEndDocument();
    return grava_atomico(arquivo, bytes);
}

ContaEmail ConfigurarEmail(const ConfigFiscal &fiscal, const ConfigLoja &loja)
{
    ContaEmail c;
    c.host = fiscal.smtp_host;
    c.porta = fiscal.smtp_porta;
    // The SMTP user doubles as the sender address.
    c.usuario = c.remetente = fiscal.smtp_user;
    c.senha = fiscal.smtp_senha;
    c.nomeRemetente = loja.dados.fantasia;
    c.ssl = fiscal.smtp_ssl;
    c.tls = fiscal.smtp_tls;
    c.pastaPdf = fiscal.pasta;
    return c;
}

} // namespace orvex
