/*
 * Builds, signs and checks one NFC-e for a sale, and finds the certificate that signs it.
 * GerarNFCe reads the fiscal settings and stores the note's number and random code on the sale's
 * row. It then has gera_nfce produce the XML, signs its infNFe part, inserts the QR code and
 * consultation address just before the signature, and validates the result against the schema.
 * certificado_do_terminal opens either the terminal's PFX file, cached process-wide, or an
 * installed PEM pair named by serial number. Failures return nullopt or nullptr, with a message
 * through the optional erro pointer.
 */
#include "emissao_nfce.h"

#include "assinatura.h"
#include "certificado.h"
#include "chave_acesso.h"
#include "qrcode_nfce.h"
#include "validacao_xml.h"
#include "webservices_nfce.h"

#include "data/banco.h"
#include "data/contadores.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/maquina.h"
#include "data/relogio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <mutex>

namespace orvex {

namespace {

// The PIX providers' CNPJ, by `pix_psp_atual`.
QString cnpjPsp(int psp)
{
    static const char *cnpjs[] = {"37422117000173", "00000000000191", "60701190000104", "90400888000142",
                                  "01181521000155", "02038232000164", "08561701000101", "09089356000207",
                                  "60746948000112", "00641418000188", "00416968000101", "05463212000129",
                                  "57040040000184", "01027058000191", "10573521000191", "44815065000160",
                                  "92702067000196"};
    // An index outside the table, negative included, gives an empty string instead of reading past
    // the array.
    return psp >= 0 && psp < int(std::size(cnpjs)) ? QString::fromLatin1(cnpjs[psp]) : QString();
}

// Writes the message only when the caller passed a pointer, and returns nullopt so any
// optional-returning path can end with return recusa(...).
std::nullopt_t recusa(QString *erro, const QString &mensagem)
{
    if (erro)
        *erro = mensagem;
    return std::nullopt;
}

} // namespace

QString pasta_certificados_instalados()
{
    // A non-empty environment variable overrides the per-user data folder.
    const QString ambiente = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORVEX_PASTA_CERTIFICADOS"));
    if (!ambiente.isEmpty())
        return ambiente;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("orvex/certificados"));
}

std::optional<std::pair<ConfigNFe, std::shared_ptr<const Certificado>>> ConfigurarNFe(const Banco &loja, const QString &pastaTrabalho, QString *erro)
{
    const auto fiscal = ConfigFiscal::le(loja, erro);
    const auto configLoja = ConfigLoja::le(loja, erro);
    if (!fiscal || !configLoja)
        return std::nullopt;
    ConfigNFe c;
    c.ajustes = AjustesWebServices::carrega(pastaTrabalho, true);
    c.uf = configLoja->dados.uf.trimmed().toUpper();
    c.tpAmb = fiscal->tpAmb();
    // The registry query always signs with the installed certificate.
    auto certificado = certificado_do_terminal(ConfigTerminal(), fiscal->serie, erro);
    if (!certificado)
        return std::nullopt;
    return std::pair{c, certificado};
}

std::shared_ptr<const Certificado> certificado_do_terminal(const ConfigTerminal &path, const QString &serieInstalado,
                                                           QString *erro)
{
    // Any nonzero tipo_certificado selects the PFX file; zero selects the installed pair below.
    if (path.inteiro(QStringLiteral("tipo_certificado")) != 0) {
        // The file as it is now and a digest of the password name the opened certificate.
        const QString arquivo = path.texto(QStringLiteral("Pasta_arquivo_PFX"));
        const QString senha = path.texto(QStringLiteral("Senha_Certificado_PFX"));
        const QFileInfo info(arquivo);
        // The key changes when the file is replaced, touched or resized or the password changes,
        // so a stale certificate is reopened; the password itself is never kept, only its SHA-256.
        const QByteArray chave = info.absoluteFilePath().toUtf8() + '|' +
                                 QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '|' +
                                 QByteArray::number(info.size()) + '|' +
                                 QCryptographicHash::hash(senha.toUtf8(), QCryptographicHash::Sha256);
        // One PFX certificate is cached for the whole process; the lock covers the comparison, the
        // load and the update, so concurrent callers never see a key paired with another
        // certificate.
        static std::mutex trava;
        static QByteArray chaveAberta;
        static std::shared_ptr<const Certificado> aberto;
        std::lock_guard guarda(trava);
        if (aberto && chaveAberta == chave)
            return aberto;
        // On a failed load the cache keeps its previous certificate and key, and the caller gets
        // nullptr.
        auto lido = Certificado::dePfx(arquivo, senha, erro);
        if (!lido)
            return nullptr;
        aberto = std::make_shared<const Certificado>(std::move(*lido));
        chaveAberta = chave;
        return aberto;
    }
    // An installed certificate is a pair of files named by its serial number.
    const QString serie = serieInstalado.trimmed().remove(u':').toUpper();
    // Sets erro through recusa and returns an empty pointer of the function's own type.
    auto falha = [erro](const QString &mensagem) {
        recusa(erro, mensagem);
        return std::shared_ptr<const Certificado>();
    };
    if (serie.isEmpty())
        return falha(QStringLiteral("Nenhum certificado definido: informe o arquivo PFX do terminal ou o número de "
                                    "série do certificado instalado."));
    const QDir pasta(pasta_certificados_instalados());
    const QString arquivo = pasta.filePath(serie + QStringLiteral(".pem"));
    if (!QFileInfo::exists(arquivo))
        return falha(QStringLiteral("O certificado de número de série %1 não está instalado em %2.")
                         .arg(serie, pasta.absolutePath()));
    // An installed pair is not cached: every call reads both files again, with an empty password
    // for the key.
    auto c = Certificado::dePem(arquivo, pasta.filePath(serie + QStringLiteral(".key")), QString(), erro);
    if (!c)
        return nullptr;
    // Rejects a file whose certificate carries another serial than the name it was asked for.
    if (c->numeroSerie() != serie)
        return falha(QStringLiteral("O arquivo %1 não é o certificado de número de série %2.").arg(arquivo, serie));
    return std::make_shared<const Certificado>(std::move(*c));
}

std::optional<NfceAssinada> GerarNFCe(const AmbienteEmissao &ambiente, qlonglong venda, int numero,
                                      const std::optional<Contingencia> &contingencia, QString *erro,
                                      bool *recusadoPeloSchema)
{
    // Cleared first, so the caller sees true only when the schema check at the end rejects the
    // note.
    if (recusadoPeloSchema)
        *recusadoPeloSchema = false;
    const Banco &loja = ambiente.loja;
    const auto config = ConfigFiscal::le(loja, erro);
    if (!config)
        return std::nullopt;
    auto cabeca = loja.consulta(QStringLiteral("SELECT nfce_numero, nfce_cnf FROM cupom WHERE numero = ?"), {venda}, erro);
    if (!cabeca)
        return std::nullopt;
    // The sale must exist before a number is drawn for it.
    if (!cabeca->next())
        return recusa(erro, QStringLiteral("A venda %1 não foi encontrada.").arg(venda));

    // The number, linked to the sale; its random code is drawn once per number.
    int nNF = numero;
    // A number below 1 asks the counter for the next one; a positive number is used as given.
    if (nNF < 1) {
        const auto proximo = proximo_numero_nfce(loja, true, erro);
        if (!proximo)
            return std::nullopt;
        nNF = *proximo;
    }
    QString cNF = cabeca->value(1).toString();
    // A new random code is drawn when the row holds another number or its stored code is not
    // accepted for this one; otherwise the stored code is reused, so a retry of the same number
    // keeps it.
    if (cabeca->value(0).toInt() != nNF || !cnf_aceito(cNF, nNF)) {
        cNF = cnf_aleatorio(nNF, *QRandomGenerator::system());
        // The number and code are committed before the XML is built, so they stay saved even if a
        // later step fails.
        Transacao t(loja);
        t.executa(QStringLiteral("UPDATE cupom SET nfce_numero = ?, nfce_cnf = ? WHERE numero = ?"), {nNF, cNF, venda});
        if (!t.commit())
            return recusa(erro, t.erro());
    }

    DadosEmissao dados;
    dados.nNF = nNF;
    dados.cNF = cNF;
    dados.dhEmi = ambiente.relogio.agora();
    dados.verProc = QStringLiteral("O.X. v.") + versao_programa();
    dados.pixCnpjPsp = cnpjPsp(ambiente.path.inteiro(QStringLiteral("pix_psp_atual")));
    // With a contingency, emission type 9 and its start and reason go into the data; otherwise the
    // defaults of DadosEmissao stay.
    if (contingencia) {
        dados.tpEmis = 9;
        dados.dhCont = contingencia->inicio;
        dados.xJust = contingencia->justificativa;
    }
    const auto gerada = gera_nfce(loja, venda, dados, erro);
    if (!gerada)
        return std::nullopt;

    const auto certificado = certificado_do_terminal(ambiente.path, config->serie, erro);
    if (!certificado)
        return std::nullopt;
    // Only infNFe is signed; the supplement added later lies outside the signed element.
    const auto assinada = assina_xml(gerada->xml, QStringLiteral("infNFe"), *certificado, erro);
    if (!assinada)
        return std::nullopt;

    // The QR code and the consultation address of the state, outside the signed part.
    // The shop's own copy of the address table, when it keeps one, wins over the built-in one.
    const auto tabela = TabelaWebservices::doTerminal(ambiente.pastaTrabalho, erro);
    if (!tabela)
        return std::nullopt;
    const auto urlQr = tabela->endereco(gerada->uf, gerada->tpAmb, QStringLiteral("NfeConsultaQR"));
    const auto urlChave = tabela->endereco(gerada->uf, gerada->tpAmb, QStringLiteral("urlChave"));
    if (!urlQr || !urlChave)
        return recusa(erro, QStringLiteral("Não há endereço de consulta da NFC-e para a UF %1.").arg(gerada->uf));
    if (config->NFCE_token.isEmpty() || config->NFCE_id_token.isEmpty())
        return recusa(erro, QStringLiteral("O CSC da NFC-e e o seu identificador não foram configurados."));
    NfceAssinada n;
    n.nNF = nNF;
    n.cNF = cNF;
    n.chave = gerada->chave;
    n.tpAmb = gerada->tpAmb;
    n.tpEmis = dados.tpEmis;
    n.vNF = gerada->vNF;
    n.urlChave = *urlChave;
    // The offline QR code also carries the emission time, the total and the signature's digest
    // value; the online one needs only the key and the environment besides the CSC and its
    // identifier.
    n.qrCode = contingencia ? qrcode_nfce_offline(*urlQr, n.chave, n.tpAmb, dados.dhEmi, n.vNF, digest_value(*assinada),
                                                  config->NFCE_id_token, config->NFCE_token)
                            : qrcode_nfce_online(*urlQr, n.chave, n.tpAmb, config->NFCE_id_token, config->NFCE_token);
    QByteArray xml = *assinada;
    // Inserting at the signature's offset puts infNFeSupl between infNFe and Signature, leaving
    // the signed bytes unchanged.
    const qsizetype assinatura = xml.indexOf("<Signature");
    if (assinatura < 0)
        return recusa(erro, QStringLiteral("O documento assinado não tem a assinatura."));
    // The QR text goes inside CDATA so it needs no escaping; the consultation address is escaped
    // instead.
    QByteArray suplemento = "<infNFeSupl><qrCode><![CDATA[" + n.qrCode.toUtf8() + "]]></qrCode><urlChave>";
    suplemento += n.urlChave.toHtmlEscaped().toUtf8() + "</urlChave></infNFeSupl>";
    xml.insert(assinatura, suplemento);

    // Checked against the official schema before anything leaves the terminal.
    const QString pastaSchemas = ambiente.path.texto(QStringLiteral("NFe_Pasta_Schemas")).trimmed().isEmpty()
                                     ? QDir(pasta_schemas_padrao()).filePath(QStringLiteral("PL_010_V1.30"))
                                     : ambiente.path.texto(QStringLiteral("NFe_Pasta_Schemas")).trimmed();
    const auto erros = valida_xml(xml, QDir(pastaSchemas).filePath(QStringLiteral("nfe_v4.00.xsd")), erro);
    // nullopt means the validation could not run; an empty list means the document passed.
    if (!erros)
        return std::nullopt;
    if (!erros->isEmpty() && recusadoPeloSchema)
        *recusadoPeloSchema = true;
    // Only the first schema error is described in the message.
    if (!erros->isEmpty())
        return recusa(erro, QStringLiteral("A NFC-e não passou na validação do schema. %1").arg(descreve(erros->first())));
    n.xml = xml;
    return n;
}

} // namespace orvex
