#include "nfce.h"

#include "data/config_loja.h"
#include "data/dm.h"
#include "data/relogio.h"
#include "fiscal/config_fiscal.h"
#include "fiscal/emissao_nfce.h"
#include "fiscal/transmissao_nfce.h"
#include "fiscal/webservices_nfce.h"
#include "net/arquivos.h"

#include <QDir>
#include <QFileInfo>

namespace orvex::admin {

bool geraNfce(const QString &pasta, qlonglong venda, const QString &saida, QString *relato, QString *erro)
{
    Dm dm(pasta);
    if (!dm.abre(erro))
        return false;
    const RelogioSistema relogio;
    const AmbienteEmissao ambiente{dm.banco(), dm.path(), QDir(pasta).absolutePath(), relogio};
    auto numero = dm.banco().consulta(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero = ?"), {venda}, erro);
    if (!numero)
        return false;
    const int atual = numero->next() ? numero->value(0).toInt() : 0;
    const auto nfce = GerarNFCe(ambiente, venda, atual, std::nullopt, erro);
    if (!nfce)
        return false;
    const QString arquivo = saida.isEmpty() ? QDir(pasta).filePath(nfce->chave + QStringLiteral("-nfe.xml")) : saida;
    if (!grava_atomico(arquivo, nfce->xml)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar %1").arg(arquivo);
        return false;
    }
    *relato = QStringLiteral("NFC-e nº %1 da venda %2 (chave %3) assinada e válida: %4")
                  .arg(nfce->nNF)
                  .arg(venda)
                  .arg(nfce->chave, QFileInfo(arquivo).absoluteFilePath());
    return true;
}

namespace {

// A terminal's way to the authoriser, as its settings describe it, opened
// once for one command.
class AutorizadorDoTerminal
{
public:
    explicit AutorizadorDoTerminal(const QString &pasta) : m_pasta(QDir(pasta).absolutePath()), m_dm(pasta) {}

    bool abre(QString *erro)
    {
        if (!m_dm.abre(erro))
            return false;
        const ConfigTerminal &path = m_dm.path();
        m_fiscal = ConfigFiscal::le(m_dm.banco(), erro);
        const auto loja = ConfigLoja::le(m_dm.banco(), erro);
        if (!m_fiscal || !loja)
            return false;
        const auto certificado = certificado_do_terminal(path, m_fiscal->serie, erro);
        if (!certificado)
            return false;
        m_ajustes = AjustesWebServices::carrega(m_pasta);
        ConfigSefaz config;
        config.uf = loja->dados.uf.trimmed().toUpper();
        config.tpAmb = m_fiscal->tpAmb();
        config.urlBase = path.texto(QStringLiteral("NFCe_URL_Base"));
        config.caAutorizador = path.texto(QStringLiteral("NFCe_CA_Autorizador"));
        config.tempoLimiteMs = m_ajustes.TimeOut;
        m_cliente = std::make_unique<ClienteSefaz>(config, certificado, TabelaWebservices::embutida());
        m_canal = std::make_unique<CanalHttps>(*m_cliente, path.texto(QStringLiteral("NFCe_Teste_Conexao")));
        m_arquivos = std::make_unique<ArquivosDados>(configArquivos(path, m_pasta));
        return true;
    }
    AmbienteTransmissao ambiente()
    {
        return {{m_dm.banco(), m_dm.path(), m_pasta, m_relogio}, *m_arquivos, m_dm.pasta_dados(), *m_canal,
                m_ajustes.retentativas};
    }
    Dm &dm() { return m_dm; }
    const ConfigFiscal &fiscal() const { return *m_fiscal; }

private:
    QString m_pasta;
    Dm m_dm;
    RelogioSistema m_relogio;
    std::optional<ConfigFiscal> m_fiscal;
    AjustesWebServices m_ajustes;
    std::unique_ptr<ClienteSefaz> m_cliente;
    std::unique_ptr<CanalHttps> m_canal;
    std::unique_ptr<ArquivosDados> m_arquivos;
};

} // namespace

bool transmiteNfce(const QString &pasta, qlonglong venda, QString *relato, QString *erro)
{
    AutorizadorDoTerminal autorizador(pasta);
    if (!autorizador.abre(erro))
        return false;
    auto cabeca = autorizador.dm().banco().consulta(QStringLiteral("SELECT codigo, nfce_numero FROM cupom WHERE numero = ?"),
                                                    {venda}, erro);
    if (!cabeca)
        return false;
    if (!cabeca->next()) {
        if (erro)
            *erro = QStringLiteral("A venda %1 não foi encontrada.").arg(venda);
        return false;
    }
    const ResultadoTransmissao r =
        TransmitirNFCe(autorizador.ambiente(), venda, cabeca->value(0).toInt(), cabeca->value(1).toInt());
    *relato = QStringLiteral("%1 %2").arg(r.cStat).arg(r.xMotivo);
    if (r.nfce)
        *relato += QStringLiteral(" (NFC-e nº %1, chave %2)").arg(r.nfce->nNF).arg(r.nfce->chave);
    if (!r.mensagem.isEmpty())
        *relato += u'\n' + r.mensagem.join(u'\n');
    return r.retorno == RetornoTransmissao::Autorizada || r.retorno == RetornoTransmissao::Contingencia;
}

bool processaPendencias(const QString &pasta, QString *relato, QString *erro)
{
    AutorizadorDoTerminal autorizador(pasta);
    if (!autorizador.abre(erro))
        return false;
    const ResumoPendencias r = ProcessarPendenciasNFCe(autorizador.ambiente(), autorizador.fiscal().NFCE_Motivo_Cancelamento);
    *relato = QStringLiteral("%1 transmitida(s), %2 número(s) inutilizado(s), %3 cancelada(s)")
                  .arg(r.transmitidas)
                  .arg(r.inutilizadas)
                  .arg(r.canceladas);
    if (!r.falhas.isEmpty())
        *relato += u'\n' + r.falhas.join(u'\n');
    return r.falhas.isEmpty();
}

} // namespace orvex::admin
