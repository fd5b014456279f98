/*
 * Maps the integer setting `pix_psp_atual` to a fixed table of provider profiles and turns the
 * selected profile into a client configuration. Each profile names the `path` columns that hold
 * its credentials. configuracao_pix reads those columns, lets settings replace the profile's
 * addresses and CA, and resolves certificate file names against the working folder. It then adds
 * the optional proxy, timeout and developer key. Each profile's position in the table equals its
 * ProvedorPix value, so the index also serves as the enum value.
 */
#include "pix_provedores.h"

#include "data/dm.h"

#include <QDir>

namespace orvex {

namespace {

// The providers' published production addresses, where known here; an
// installer can always set `pix_URL_Base` and `pix_URL_Token`, and must for
// the providers left blank.
const PerfilPsp perfis[] = {
    {.provedor = ProvedorPix::Shipay, .nome = QStringLiteral("Shipay"), .padrao = false},
    {.provedor = ProvedorPix::BancoDoBrasil, .nome = QStringLiteral("Banco do Brasil"), .padrao = true, .urlBase = QStringLiteral("https://api.bb.com.br/pix/v2"), .urlToken = QStringLiteral("https://oauth.bb.com.br/oauth/token"), .chave = QStringLiteral("Pix_PSPBB_Chave"), .clientId = QStringLiteral("pix_PSPBB_ClienteID"), .clientSecret = QStringLiteral("pix_PSPBB_ClientSecret"), .pfx = QStringLiteral("pix_PSPBB_arq_PFX"), .senhaPfx = QStringLiteral("pix_PSPBB_Senha"), .devKey = QStringLiteral("pix_PSPBB_DevKey"), .nomeDevKey = QStringLiteral("gw-dev-app-key")},
    {.provedor = ProvedorPix::Itau, .nome = QStringLiteral("Itaú"), .padrao = true, .urlBase = QStringLiteral("https://secure.api.itau/pix_recebimentos/v2"), .urlToken = QStringLiteral("https://sts.itau.com.br/api/oauth/token"), .chave = QStringLiteral("Pix_PSPItau_chave"), .clientId = QStringLiteral("pix_PSPItau_ClientId"), .clientSecret = QStringLiteral("pix_PSPItau_ClientSecret"), .cert = QStringLiteral("pix_PSPItau_arqCert")},
    {.provedor = ProvedorPix::Santander, .nome = QStringLiteral("Santander"), .padrao = true, .chave = QStringLiteral("Pix_PSPSantander_chave"), .clientId = QStringLiteral("pix_PSPSantander_ConsumerKey"), .clientSecret = QStringLiteral("pix_PSPSantander_ConsumerSecret"), .pfx = QStringLiteral("pix_PSPSantander_arqPFX"), .senhaPfx = QStringLiteral("pix_PSPSantander_senhaPFX")},
    {.provedor = ProvedorPix::Sicredi, .nome = QStringLiteral("Sicredi"), .padrao = true, .urlBase = QStringLiteral("https://api-pix.sicredi.com.br/api/v2"), .urlToken = QStringLiteral("https://api-pix.sicredi.com.br/oauth/token"), .chave = QStringLiteral("Pix_PSPSicredi_chave"), .clientId = QStringLiteral("Pix_PSPSicredi_ClienteID"), .clientSecret = QStringLiteral("Pix_PSPSicredi_ClientSecret"), .cert = QStringLiteral("Pix_PSPSicredi_arqcert"), .chavePriv = QStringLiteral("Pix_PSPSicredi_arqchavePriv")},
    {.provedor = ProvedorPix::Sicoob, .nome = QStringLiteral("Sicoob"), .padrao = true, .urlBase = QStringLiteral("https://api.sicoob.com.br/pix/api/v2"), .urlToken = QStringLiteral("https://auth.sicoob.com.br/auth/realms/cooperado/protocol/openid-connect/token"), .chave = QStringLiteral("Pix_PSPSicoob_chave"), .clientId = QStringLiteral("Pix_PSPSicoob_ClienteID"), .cert = QStringLiteral("Pix_PSPSicoob_arqcert"), .chavePriv = QStringLiteral("Pix_PSPSicoob_arqchavePriv")},
    {.provedor = ProvedorPix::PagSeguro, .nome = QStringLiteral("PagSeguro"), .padrao = true, .chave = QStringLiteral("Pix_PSPPagSeguro_chave"), .clientId = QStringLiteral("Pix_PSPPagSeguro_ClientID"), .clientSecret = QStringLiteral("Pix_PSPPagSeguro_ClientSecret"), .cert = QStringLiteral("Pix_PSPPagSeguro_arqcert"), .chavePriv = QStringLiteral("Pix_PSPPagSeguro_arqchavePriv")},
    {.provedor = ProvedorPix::GerenciaNet, .nome = QStringLiteral("GerenciaNet"), .padrao = true, .urlBase = QStringLiteral("https://pix.api.efipay.com.br/v2"), .urlToken = QStringLiteral("https://pix.api.efipay.com.br/oauth/token"), .chave = QStringLiteral("Pix_PSPGerencia_chave"), .clientId = QStringLiteral("Pix_PSPGerencia_ClientID"), .clientSecret = QStringLiteral("Pix_PSPGerencia_ClientSecret"), .pfx = QStringLiteral("Pix_PSPGerencia_arqPFX")},
    {.provedor = ProvedorPix::Bradesco, .nome = QStringLiteral("Bradesco"), .padrao = true, .chave = QStringLiteral("Pix_PSPBradesco_chave"), .clientId = QStringLiteral("Pix_PSPBradesco_ClientID"), .clientSecret = QStringLiteral("Pix_PSPBradesco_ClientSecret"), .pfx = QStringLiteral("Pix_PSPBradesco_arqPFX"), .senhaPfx = QStringLiteral("Pix_PSPBradesco_senhaPFX")},
    {.provedor = ProvedorPix::PixPdv, .nome = QStringLiteral("PixPDV"), .padrao = false},
    {.provedor = ProvedorPix::Inter, .nome = QStringLiteral("Inter"), .padrao = true, .urlBase = QStringLiteral("https://cdpj.partners.bancointer.com.br/pix/v2"), .urlToken = QStringLiteral("https://cdpj.partners.bancointer.com.br/oauth/v2/token"), .chave = QStringLiteral("Pix_PSPInter_chave"), .clientId = QStringLiteral("Pix_PSPInter_ClientId"), .clientSecret = QStringLiteral("Pix_PSPInter_ClientSecret"), .cert = QStringLiteral("Pix_PSPInter_Cert"), .chavePriv = QStringLiteral("Pix_PSPInter_ChavePriv")},
    {.provedor = ProvedorPix::Ailos, .nome = QStringLiteral("Ailos"), .padrao = true, .chave = QStringLiteral("Pix_PSPAilos_chave"), .clientId = QStringLiteral("Pix_PSPAilos_ClientId"), .clientSecret = QStringLiteral("Pix_PSPAilos_ClientSecret"), .cert = QStringLiteral("Pix_PSPAilos_Cert"), .chavePriv = QStringLiteral("Pix_PSPAilos_ChavePriv"), .ca = QStringLiteral("Pix_PSPAilos_CertRoot")},
    {.provedor = ProvedorPix::Matera, .nome = QStringLiteral("Matera"), .padrao = false},
    {.provedor = ProvedorPix::Cielo, .nome = QStringLiteral("Cielo"), .padrao = true, .chave = QStringLiteral("Pix_PSPCielo_chave"), .clientId = QStringLiteral("Pix_PSPCielo_ClientId"), .clientSecret = QStringLiteral("Pix_PSPCielo_ClientSecret"), .cert = QStringLiteral("Pix_PSPCielo_ArqCert"), .chavePriv = QStringLiteral("Pix_PSPCielo_ArqChavePriv")},
    {.provedor = ProvedorPix::MercadoPago, .nome = QStringLiteral("Mercado Pago"), .padrao = false},
    {.provedor = ProvedorPix::Gate2All, .nome = QStringLiteral("Gate2All"), .padrao = false},
    {.provedor = ProvedorPix::Banrisul, .nome = QStringLiteral("Banrisul"), .padrao = true, .chave = QStringLiteral("Pix_PSPBanri_Chave"), .clientId = QStringLiteral("Pix_PSPBanri_ClientID"), .clientSecret = QStringLiteral("Pix_PSPBanri_ClientSecret"), .pfx = QStringLiteral("Pix_PSPBanri_ArqPFX"), .senhaPfx = QStringLiteral("Pix_PSPBanri_SenhaPFX")},
};

// A file name relative to the working folder, as the settings keep them
// (a PEM kept as text in the setting stays as it is).
QString arquivo(const QString &nome, const QString &pasta)
{
    // The name is trimmed first; an empty value or inline PEM text comes back unchanged, since
    // neither is a path.
    const QString n = nome.trimmed();
    if (n.isEmpty() || n.startsWith(QStringLiteral("-----BEGIN")))
        return n;
    // Separators are normalized, and a relative name is joined to the folder while an absolute one
    // is kept: "certs/cli.pem" in "/opt/pdv" becomes "/opt/pdv/certs/cli.pem".
    return QDir(pasta).absoluteFilePath(QDir::fromNativeSeparators(n));
}

} // namespace

std::optional<PerfilPsp> perfil_psp(int indice)
{
    // Indices 0 to 16 are valid, one for each table entry; 17 or any negative index gives nothing.
    if (indice < 0 || indice >= int(std::size(perfis)))
        return std::nullopt;
    // The profile is returned as a copy, so callers cannot change the table.
    return perfis[indice];
}

std::optional<ConfiguracaoPix> configuracao_pix(const ConfigTerminal &path, const QString &pastaTrabalho,
                                                QString *erro)
{
    // Writes the reason only when the caller passed a place to put it, and always yields nothing.
    const auto recusa = [erro](const QString &porque) -> std::optional<ConfiguracaoPix> {
        if (erro)
            *erro = porque;
        return std::nullopt;
    };
    // The setting is first checked as text, so an unset setting is refused before any number is
    // read from it.
    const QString indice = path.texto(QStringLiteral("pix_psp_atual")).trimmed();
    if (indice.isEmpty() || path.inteiro(QStringLiteral("pix_psp_atual")) < 0)
        return recusa(QStringLiteral("PIX não configurado neste terminal."));
    const auto perfil = perfil_psp(path.inteiro(QStringLiteral("pix_psp_atual")));
    // An index past the end of the table and a profile with padrao false get the same refusal.
    // Index 9, for example, names a profile that is served by its own API.
    if (!perfil || !perfil->padrao)
        return recusa(QStringLiteral("Provedor PIX não suportado neste terminal."));
    // An empty column name yields an empty value without reading `path`, so any credential a
    // profile lacks stays empty. A profile with no pfx column leaves arqPfx empty, because arquivo
    // returns empty input unchanged.
    const auto coluna = [&path](const QString &nome) { return nome.isEmpty() ? QString() : path.texto(nome); };

    ConfiguracaoPix c;
    c.perfil = *perfil;
    // Only the key is trimmed; the other receiver fields below are kept exactly as stored.
    c.chave = coluna(perfil->chave).trimmed();
    // The timeout is kept raw here; only a positive value reaches the client, further below.
    c.timeout = path.inteiro(QStringLiteral("pix_TimeOut"));
    c.nomeRecebedor = path.texto(QStringLiteral("pix_nomerecebedor"));
    c.cep = path.texto(QStringLiteral("pix_cep"));
    c.cidade = path.texto(QStringLiteral("pix_cidade"));
    c.uf = path.texto(QStringLiteral("pix_uf"));

    ConfigPix &k = c.cliente;
    const QString base = path.texto(QStringLiteral("pix_URL_Base")).trimmed();
    const QString token = path.texto(QStringLiteral("pix_URL_Token")).trimmed();
    // A non-empty setting replaces the profile's address. Otherwise the profile's own address is
    // used, and that address is empty for profiles that list none.
    k.urlBase = base.isEmpty() ? perfil->urlBase : base;
    k.urlToken = token.isEmpty() ? perfil->urlToken : token;
    k.clientId = coluna(perfil->clientId).trimmed();
    k.clientSecret = coluna(perfil->clientSecret).trimmed();
    // Certificate and key names go through arquivo; the PFX password does not, since it is not a
    // file name.
    k.arqPfx = arquivo(coluna(perfil->pfx), pastaTrabalho);
    k.senhaPfx = coluna(perfil->senhaPfx);
    k.arqCert = arquivo(coluna(perfil->cert), pastaTrabalho);
    k.arqChave = arquivo(coluna(perfil->chavePriv), pastaTrabalho);
    const QString ca = path.texto(QStringLiteral("pix_CA_PSP")).trimmed();
    // `pix_CA_PSP` takes precedence over the profile's CA column; only one profile in the table
    // names such a column.
    k.caPsp = arquivo(ca.isEmpty() ? coluna(perfil->ca) : ca, pastaTrabalho);
    // The developer key is sent only when the profile names a column for it and that column holds
    // a non-blank value; it is sent under the profile's nomeDevKey.
    if (!perfil->devKey.isEmpty() && !coluna(perfil->devKey).trimmed().isEmpty())
        k.consultaExtra.append({perfil->nomeDevKey, coluna(perfil->devKey).trimmed()});
    // Seconds become milliseconds: 30 gives 30000. Zero or a negative setting leaves tempoLimiteMs
    // as ConfigPix sets it.
    if (c.timeout > 0)
        k.tempoLimiteMs = c.timeout * 1000;
    const QString proxy = path.texto(QStringLiteral("pix_proxy_host")).trimmed();
    // A proxy is set only when a host is given. The port setting is cast to 16 bits, so 8080 stays
    // 8080 but values above 65535 wrap around, with 65536 giving 0.
    if (!proxy.isEmpty())
        k.proxy = QNetworkProxy(QNetworkProxy::HttpProxy, proxy, quint16(path.inteiro(QStringLiteral("pix_proxy_porta"))),
                                path.texto(QStringLiteral("pix_proxy_usuario")), path.texto(QStringLiteral("pix_proxy_senha")));
    // The client's log always goes to log_pix.txt in the working folder.
    k.arquivoLog = QDir(pastaTrabalho).filePath(QStringLiteral("log_pix.txt"));
    return c;
}

} // namespace orvex
