#include "nfce.h"

#include "data/dm.h"
#include "data/relogio.h"
#include "data/config_loja.h"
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

bool transmiteNfce(const QString &pasta, qlonglong venda, QString *relato, QString *erro)
{
    Dm dm(pasta);
    if (!dm.abre(erro))
        return false;
    const ConfigTerminal &path = dm.path();
    const QString pastaTrabalho = QDir(pasta).absolutePath();
    const auto fiscal = ConfigFiscal::le(dm.banco(), erro);
    const auto loja = ConfigLoja::le(dm.banco(), erro);
    if (!fiscal || !loja)
        return false;
    auto cabeca = dm.banco().consulta(QStringLiteral("SELECT codigo, nfce_numero FROM cupom WHERE numero = ?"), {venda}, erro);
    if (!cabeca)
        return false;
    if (!cabeca->next()) {
        if (erro)
            *erro = QStringLiteral("A venda %1 não foi encontrada.").arg(venda);
        return false;
    }
    const auto certificado = certificado_do_terminal(path, fiscal->serie, erro);
    if (!certificado)
        return false;
    const AjustesWebServices ajustes = AjustesWebServices::carrega(pastaTrabalho);
    ConfigSefaz config;
    config.uf = loja->dados.uf.trimmed().toUpper();
    config.tpAmb = fiscal->tpAmb();
    config.urlBase = path.texto(QStringLiteral("NFCe_URL_Base"));
    config.caAutorizador = path.texto(QStringLiteral("NFCe_CA_Autorizador"));
    config.tempoLimiteMs = ajustes.TimeOut;
    ClienteSefaz cliente(config, certificado, TabelaWebservices::embutida());
    CanalHttps canal(cliente, path.texto(QStringLiteral("NFCe_Teste_Conexao")));
    ArquivosDados arquivos(configArquivos(path, pastaTrabalho));
    const RelogioSistema relogio;
    const AmbienteTransmissao ambiente{{dm.banco(), path, pastaTrabalho, relogio}, arquivos, dm.pasta_dados(), canal,
                                       ajustes.retentativas};
    const ResultadoTransmissao r = TransmitirNFCe(ambiente, venda, cabeca->value(0).toInt(), cabeca->value(1).toInt());
    *relato = QStringLiteral("%1 %2").arg(r.cStat).arg(r.xMotivo);
    if (r.nfce)
        *relato += QStringLiteral(" (NFC-e nº %1, chave %2)").arg(r.nfce->nNF).arg(r.nfce->chave);
    if (!r.mensagem.isEmpty())
        *relato += u'\n' + r.mensagem.join(u'\n');
    return r.retorno == RetornoTransmissao::Autorizada || r.retorno == RetornoTransmissao::Contingencia;
}

} // namespace orvex::admin
