/*
 * Issues the NFC-e of a counter sale and settles pending ones, telling the operator each outcome
 * through the terminal's dialogs. emite reads the sale's `cupom` row and reprints when its number
 * already has an issued document. Otherwise it may ask a registered consumer for a document,
 * transmits inside comAutorizador and prints the DANFCe through imprime. comAutorizador builds one
 * authoriser per call from the terminal and the optional services port, and runs the operation
 * under a waiting dialog; processaPendencias takes the same path.
 */
#include "nfce_balcao.h"

#include "autorizador_nfce.h"
#include "frmcpfcupom.h"
#include "imprime_danfce.h"
#include "registro_nfce.h"

#include "data/banco.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "print/terminal.h"

namespace orvex {

NfceBalcao::NfceBalcao(Terminal &terminal, ExtrasNfceBalcao extras) : m_terminal(terminal), m_extras(std::move(extras)) {}

// False only when the authoriser fails to open, after the operator has seen why; true says nothing
// of the operation's own outcome, which the caller reads from what its lambda captured.
bool NfceBalcao::comAutorizador(const QString &espera, const QString &falha,
                                const std::function<void(const AutorizadorNfce &)> &operacao)
{
    AutorizadorNfce autorizador(m_terminal.dm(), m_terminal.dm().pastaTrabalho(), m_terminal.arquivos(), m_terminal.relogio(),
                                m_extras.servicos ? m_extras.servicos() : nullptr);
    QString erro;
    if (!autorizador.abre(&erro)) {
        m_terminal.interacao().alertaLista(falha, QStringLiteral("Observe a mensagem abaixo !"), {erro}, false, 0);
        return false;
    }
    // The lambda takes `autorizador` by reference, which holds because the call runs inside this
    // frame.
    m_terminal.interacao().aguarda(espera, [&] { operacao(autorizador); });
    return true;
}

bool NfceBalcao::imprime(const QByteArray &xml)
{
    return ImprimirDANFCe(m_terminal, m_extras.grafica, xml);
}

DesfechoNfce NfceBalcao::emite(qlonglong venda, bool vendaAntiga, bool abreGaveta)
{
    Interacao &ui = m_terminal.interacao();
    const Banco &loja = m_terminal.dm().banco();
    const QString falha = QStringLiteral("Não foi possível transmitir a NFCe");
    QString erro;
    // Column order matters: value(0) is the sale's client code, value(4) the joined client's code,
    // null when the client isn't registered.
    auto q = loja.consulta(QStringLiteral("SELECT c.codigo, c.nfce_numero, c.nfce_cpf_cnpj, cl.cnpj, cl.codigo FROM cupom c "
                                          "LEFT JOIN cliente cl ON cl.codigo = c.codigo WHERE c.numero = ?"),
                           {venda}, &erro);
    if (!q || !q->next()) {
        ui.alerta(falha, 0, erro.isEmpty() ? QStringLiteral("A receita %1 não foi encontrada.").arg(venda) : erro);
        return DesfechoNfce::NaoEmitida;
    }
    const int cliente = q->value(0).toInt();
    const int numero = q->value(1).toInt();
    // A null nfce_cpf_cnpj means the consumer was never asked; an empty but non-null value counts
    // as answered.
    const bool consumidorRespondeu = !q->value(2).isNull();
    const bool cadastrado = !q->value(4).isNull();
    // so_digitos keeps only digits, so a CNPJ made only of dots and dashes counts as no document.
    const bool comDocumento = !so_digitos(q->value(3).toString()).isEmpty();

    // A number reserved or drawn before counts as issued only when its document was.
    if (const auto registro = nfce_emitida(loja, numero)) {
        // An older sale is refused outright; a current one goes on to a reprint only when the
        // operator agrees.
        if (vendaAntiga) {
            ui.alerta(QStringLiteral("Já foi emitida NFCe para esta receita !"));
            return DesfechoNfce::NaoEmitida;
        }
        if (!ui.alerta(QStringLiteral("Já foi emitida NFCe para esta receita. Reimprimir DANFCE ?!"), 1))
            return DesfechoNfce::NaoEmitida;
        const auto xml = CarregarDocumentoNFCe(loja, m_terminal.arquivos(), m_terminal.dm().pasta_dados(), *registro, &erro);
        if (!xml) {
            ui.alerta(QStringLiteral("Não foi possível reimprimir o DANFCE"), 0, erro);
            return DesfechoNfce::NaoEmitida;
        }
        return imprime(*xml) ? DesfechoNfce::Reimpressa : DesfechoNfce::NaoEmitida;
    }

    // A registered consumer without a document is asked once; leaving goes on without one.
    if (cadastrado && !comDocumento && !consumidorRespondeu && m_extras.documentoConsumidor) {
        // When the operator leaves the question, nothing is stored and issuing goes on; only a
        // given document is saved on the sale before transmitting.
        if (const auto documento = m_extras.documentoConsumidor(QString());
            documento && !guarda_documento_consumidor(loja, venda, *documento, &erro)) {
            ui.alerta(falha, 0, erro);
            return DesfechoNfce::NaoEmitida;
        }
    }

    // Filled inside the waiting dialog; when the authoriser fails to open, the function returns
    // before reading it.
    ResultadoTransmissao r;
    if (!comAutorizador(QStringLiteral("Processando NFCe..."), falha,
                        [&](const AutorizadorNfce &a) { r = TransmitirNFCe(a.ambiente(), venda, cliente, numero); }))
        return DesfechoNfce::NaoEmitida;

    switch (r.retorno) {
    case RetornoTransmissao::Autorizada:
    case RetornoTransmissao::Contingencia: {
        // Only an older sale gets its `cupom1` row marked here, with the number of the document
        // just issued.
        if (vendaAntiga)
            loja.executa(QStringLiteral("UPDATE cupom1 SET tem_nfce = ?, nfce_numero = ? WHERE numero = ?"),
                         {true, r.nfce->nNF, venda});
        const auto xml = CarregarDocumentoNFCe(loja, m_terminal.arquivos(), m_terminal.dm().pasta_dados(), r.registro, &erro);
        // The document exists from here on, so a failure to load or print still returns Emitida.
        if (!xml) {
            ui.alerta(QStringLiteral("A NFCe %1 foi emitida, mas o DANFCE não pôde ser impresso").arg(r.nfce->nNF), 0, erro);
            return DesfechoNfce::Emitida;
        }
        if (!imprime(*xml))
            return DesfechoNfce::Emitida;
        if (abreGaveta) {
            const QString gaveta = m_terminal.impressao().modelo().gaveta;
            if (!gaveta.isEmpty())
                m_terminal.impressao().imprime_comando(gaveta);
        }
        const ConfigTerminal &path = m_terminal.path();
        // A second copy is offered only when the setting asks for it and preview is off.
        if (path.booleano(QStringLiteral("nfce_segunda_via")) && !path.booleano(QStringLiteral("nfce_preview")) &&
            ui.alerta(QStringLiteral("Deseja imprimir outra via?"), 1))
            imprime(*xml);
        return DesfechoNfce::Emitida;
    }
    // The denied row is marked transmitted and archived, then the failure message below is still
    // shown.
    case RetornoTransmissao::Denegada:
        // The denied document's own row: its number is spent.
        loja.executa(QStringLiteral("UPDATE nfce SET NFCe_Denegada = ?, NFCe_Transmitida = ?, NFCe_Arquivada = ? "
                                    "WHERE numero = ?"),
                     {true, true, true, r.registro});
        break;
    default:
        break;
    }
    QStringList linhas;
    // The status line appears only when the service returned a code or a reason; `mensagem` is
    // listed in every case.
    if (r.cStat != 0 || !r.xMotivo.isEmpty())
        linhas << QStringLiteral("%1 %2").arg(r.cStat).arg(r.xMotivo);
    linhas << r.mensagem;
    ui.alertaLista(falha, QStringLiteral("Observe a mensagem abaixo !"), linhas, false, 0);
    return DesfechoNfce::NaoEmitida;
}

ResumoPendencias NfceBalcao::processaPendencias()
{
    ResumoPendencias r;
    const QString falha = QStringLiteral("Não foi possível resolver as NFC-es pendentes");
    // The cancellation reason comes from the fiscal settings the opened authoriser holds.
    if (!comAutorizador(QStringLiteral("Processando NFC-es pendentes..."), falha, [&](const AutorizadorNfce &a) {
            r = ProcessarPendenciasNFCe(a.ambiente(), a.fiscal().NFCE_Motivo_Cancelamento);
        })) {
        // The open failure was already shown by comAutorizador; here it only joins the summary's
        // failures.
        r.falhas << falha;
        return r;
    }
    if (!r.falhas.isEmpty())
        m_terminal.interacao().alertaLista(falha, QStringLiteral("Observe a mensagem abaixo !"), r.falhas, false, 0);
    return r;
}

} // namespace orvex
