/*
 * Runs a terminal's NFC-e tasks from the command line, each against the data folder `pasta`:
 * building a signed XML for a stored sale without sending it, transmitting that sale, settling
 * pending documents, and exporting the accountant's archive. Every function opens a Dm on the
 * folder first. On any failing step it returns false with *erro set by that step. On success it
 * writes a readable summary into *relato, which is dereferenced unchecked, so callers must pass
 * it. Transmission and pendency settling share AutorizadorDoTerminal, whose abre must run before
 * ambiente, dm or fiscal are used.
 */
#include "nfce.h"

#include "data/config_loja.h"
#include "data/dm.h"
#include "data/relogio.h"
#include "fiscal/autorizador_nfce.h"
#include "fiscal/config_fiscal.h"
#include "fiscal/contabilidade_nfce.h"
#include "fiscal/emissao_nfce.h"
#include "fiscal/frmemailnfce.h"
#include "fiscal/registro_nfce.h"
#include "fiscal/transmissao_nfce.h"
#include "fiscal/webservices_nfce.h"
#include "net/arquivos.h"

#include <QDir>
#include <QFile>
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
    // A sale without a row or without a number passes 0 as the current number, and GerarNFCe
    // receives it unchanged.
    const int atual = numero->next() ? numero->value(0).toInt() : 0;
    const auto nfce = GerarNFCe(ambiente, venda, atual, std::nullopt, erro);
    if (!nfce)
        return false;
    // With an empty `saida`, the file is named by the access key inside the terminal folder. For
    // example, key K gives pasta/K-nfe.xml.
    const QString arquivo = saida.isEmpty() ? QDir(pasta).filePath(nfce->chave + QStringLiteral("-nfe.xml")) : saida;
    // grava_atomico reports only a bool, so the message naming the path is built here.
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

// A terminal's way to the authoriser, opened once for one command.
class AutorizadorDoTerminal
{
public:
    // m_dm is only constructed here; it is not opened until abre runs.
    explicit AutorizadorDoTerminal(const QString &pasta) : m_pasta(pasta), m_dm(pasta) {}

    // The order matters: the file config needs the opened Dm's path, and AutorizadorNfce holds
    // m_dm, m_arquivos and m_relogio. Because members are destroyed in reverse declaration order,
    // m_autorizador goes before the objects it uses.
    bool abre(QString *erro)
    {
        if (!m_dm.abre(erro))
            return false;
        m_arquivos = std::make_unique<ArquivosDados>(configArquivos(m_dm.path(), m_pasta));
        m_autorizador = std::make_unique<AutorizadorNfce>(m_dm, m_pasta, *m_arquivos, m_relogio);
        return m_autorizador->abre(erro);
    }
    // ambiente and fiscal dereference m_autorizador, which exists only once abre has reached it,
    // even if its own abre then failed.
    AmbienteTransmissao ambiente() const { return m_autorizador->ambiente(); }
    Dm &dm() { return m_dm; }
    const ConfigFiscal &fiscal() const { return m_autorizador->fiscal(); }

private:
    QString m_pasta;
    Dm m_dm;
    RelogioSistema m_relogio;
    std::unique_ptr<ArquivosDados> m_arquivos;
    std::unique_ptr<AutorizadorNfce> m_autorizador;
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
    // Here a missing sale is an error, unlike geraNfce, which falls back to number 0.
    if (!cabeca->next()) {
        if (erro)
            *erro = QStringLiteral("A venda %1 não foi encontrada.").arg(venda);
        return false;
    }
    // As at the counter: a sale whose NFC-e was issued is not issued again.
    if (const auto registro = nfce_emitida(autorizador.dm().banco(), cabeca->value(1).toInt())) {
        *relato = QStringLiteral("A NFC-e nº %1 da venda %2 já foi emitida.").arg(cabeca->value(1).toInt()).arg(venda);
        return true;
    }
    // Column 0 is the sale's codigo and column 1 its NFC-e number, read in the order of the
    // SELECT.
    const ResultadoTransmissao r =
        TransmitirNFCe(autorizador.ambiente(), venda, cabeca->value(0).toInt(), cabeca->value(1).toInt());
    *relato = QStringLiteral("%1 %2").arg(r.cStat).arg(r.xMotivo);
    if (r.nfce)
        *relato += QStringLiteral(" (NFC-e nº %1, chave %2)").arg(r.nfce->nNF).arg(r.nfce->chave);
    if (!r.mensagem.isEmpty())
        *relato += u'\n' + r.mensagem.join(u'\n');
    // Both authorisation and contingency issue count as success. A rejection returns false, but
    // *relato still carries cStat and the reason.
    return r.retorno == RetornoTransmissao::Autorizada || r.retorno == RetornoTransmissao::Contingencia;
}

bool processaPendencias(const QString &pasta, QString *relato, QString *erro)
{
    AutorizadorDoTerminal autorizador(pasta);
    if (!autorizador.abre(erro))
        return false;
    // The cancellation reason comes from the fiscal settings opened by the authoriser.
    const ResumoPendencias r = ProcessarPendenciasNFCe(autorizador.ambiente(), autorizador.fiscal().NFCE_Motivo_Cancelamento);
    *relato = QStringLiteral("%1 transmitida(s), %2 número(s) inutilizado(s), %3 cancelada(s)")
                  .arg(r.transmitidas)
                  .arg(r.inutilizadas)
                  .arg(r.canceladas);
    if (!r.falhas.isEmpty())
        *relato += u'\n' + r.falhas.join(u'\n');
    // The counts are reported even on failure; only the absence of failure lines means success.
    return r.falhas.isEmpty();
}

bool arquivoContabilidade(const QString &pasta, const QDate &de, const QDate &ate, const QString &saida, const QString &email,
                          QString *relato, QString *erro)
{
    Dm dm(pasta);
    if (!dm.abre(erro))
        return false;
    const auto loja = ConfigLoja::le(dm.banco(), erro);
    if (!loja)
        return false;
    ArquivosDados arquivos(configArquivos(dm.path(), dm.pastaTrabalho()));
    const QString destino = QDir(saida).absolutePath();
    // mkpath also returns true when the folder already exists, so reruns into the same `saida`
    // proceed.
    if (!QDir().mkpath(destino)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível criar a pasta %1").arg(destino);
        return false;
    }
    const auto pacote = pacote_contabilidade(dm.banco(), arquivos, dm.pasta_dados(), destino, {de, ate, SituacaoNfce::Todas, {}},
                                             erro);
    if (!pacote)
        return false;
    // The ZIP beside "formas.txt", not in the working subfolder it was packed in.
    const QString zip = QDir(destino).filePath(QFileInfo(pacote->zip).fileName());
    // An older ZIP of the same name is removed first, because QFile::rename does not overwrite an
    // existing target.
    QFile::remove(zip);
    if (!QFile::rename(pacote->zip, zip)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível mover %1 para %2").arg(pacote->zip, destino);
        return false;
    }
    // rmdir removes the packing subfolder only if it is empty, so any leftovers keep it in place.
    QDir().rmdir(QFileInfo(pacote->zip).absolutePath());
    *relato = QStringLiteral("%1 NFC-e no arquivo %2; formas de pagamento em %3").arg(pacote->documentos).arg(zip, pacote->formas);
    // A blank or whitespace-only address ends the task once the files are in place.
    if (email.trimmed().isEmpty())
        return true;
    const QString dia = QStringLiteral("dd/MM/yyyy");
    MensagemEmail m{{email.trimmed()},
                    {},
                    QStringLiteral("Arquivos XML de NFCe - %1 %2").arg(loja->dados.cnpj, loja->dados.razao),
                    {QStringLiteral("Arquivos XML de NFC-e do período de %1 a %2: %3 documento(s).")
                         .arg(de.toString(dia), ate.toString(dia))
                         .arg(pacote->documentos)},
                    {zip, pacote->formas}};
    // A send failure returns false even though the ZIP and formas file have already been written
    // to `saida`.
    if (!envia_pela_loja(dm.banco(), *loja, dm.path().texto(QStringLiteral("SMTP_CA_Servidor")), m, erro))
        return false;
    *relato += QStringLiteral("; enviado para %1").arg(email.trimmed());
    return true;
}

} // namespace orvex::admin
