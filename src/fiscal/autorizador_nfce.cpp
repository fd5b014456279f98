#include "autorizador_nfce.h"

#include "data/config_loja.h"
#include "data/dm.h"

#include <QDir>

namespace orvex {

AutorizadorNfce::AutorizadorNfce(Dm &dm, QString pastaTrabalho, ArquivosDados &arquivos, const Relogio &relogio,
                                 ServicosFabricante *servicos)
    : m_dm(dm)
    , m_pasta(QDir(pastaTrabalho).absolutePath())
    , m_arquivos(arquivos)
    , m_relogio(relogio)
    , m_servicos(servicos)
{
}

AutorizadorNfce::~AutorizadorNfce() = default;

bool AutorizadorNfce::abre(QString *erro)
{
    const ConfigTerminal &path = m_dm.path();
    m_fiscal = ConfigFiscal::le(m_dm.banco(), erro);
    const auto loja = ConfigLoja::le(m_dm.banco(), erro);
    if (!m_fiscal || !loja)
        return false;
    const auto certificado = certificado_do_terminal(path, m_fiscal->serie, erro);
    if (!certificado)
        return false;
    m_tabela = TabelaWebservices::doTerminal(m_pasta, erro);
    if (!m_tabela)
        return false;
    m_ajustes = AjustesWebServices::carrega(m_pasta);
    ConfigSefaz config;
    config.uf = loja->dados.uf.trimmed().toUpper();
    config.tpAmb = m_fiscal->tpAmb();
    config.urlBase = path.texto(QStringLiteral("NFCe_URL_Base"));
    config.caAutorizador = path.texto(QStringLiteral("NFCe_CA_Autorizador"));
    config.tempoLimiteMs = m_ajustes.TimeOut;
    m_config = config;
    m_certificado = certificado;
    m_cliente = std::make_unique<ClienteSefaz>(config, certificado, *m_tabela);
    m_canal = std::make_unique<CanalHttps>(*m_cliente, path.texto(QStringLiteral("NFCe_Teste_Conexao")));
    return true;
}

AmbienteTransmissao AutorizadorNfce::ambiente() const
{
    AmbienteTransmissao a{{m_dm.banco(), m_dm.path(), m_pasta, m_relogio}, m_arquivos, m_dm.pasta_dados(), *m_canal,
                          m_ajustes.retentativas};
    a.servicos = m_servicos;
    return a;
}

RespostaSefaz AutorizadorNfce::consultaCadastro(const QString &uf, const QByteArray &payload) const
{
    ConfigSefaz config = m_config;
    config.uf = uf.trimmed().toUpper();
    ClienteSefaz cliente(config, m_certificado, *m_tabela);
    return cliente.chama(ServicoSefaz::ConsultaCadastro, payload);
}

} // namespace orvex
