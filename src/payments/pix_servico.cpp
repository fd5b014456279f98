/*
 * Carries out PIX payments and refunds for the payment dispatcher. A charge is created through a
 * ClientePix that is built once on first use. Its txid is passed to a callback that writes it into
 * the payment row before the request goes out, and the frmpix window then runs modally until the
 * charge is settled. paga drives a row through that path, but first settles through resolve any
 * txid the row already holds. recupera applies resolve at start-up to every unsettled PIX row of
 * the sale in progress. When configuration fails, the operator is alerted and the operation
 * returns without effect.
 */
#include "pix_servico.h"

#include "frmpix.h"
#include "pix_brcode.h"

#include "data/funcoes.h"
#include "print/terminal.h"
#include "sale/venda_em_curso.h"

namespace orvex {

ServicoPix::ServicoPix(Terminal &terminal, TemposPix tempos)
    : m_terminal(terminal)
    , m_tempos(tempos)
{
}

ServicoPix::~ServicoPix() = default;

// Loads the configuration on the first call and keeps both it and the client, so later calls
// return the same client. A failed load leaves m_cliente empty, so the next call retries and
// alerts again.
ClientePix *ServicoPix::cliente()
{
    if (m_cliente)
        return m_cliente.get();
    QString erro;
    m_config = configuracao_pix(m_terminal.path(), m_terminal.dm().pastaTrabalho(), &erro);
    if (!m_config) {
        m_terminal.interacao().alerta(erro);
        return nullptr;
    }
    m_cliente = std::make_unique<ClientePix>(m_config->cliente);
    return m_cliente.get();
}

PedidoPix ServicoPix::SA_Efetuar_Pagamento_PIX(PedidoPix pedido, const std::function<void(const QString &)> &guarda)
{
    ClientePix *c = cliente();
    if (!c)
        return pedido;
    // The charge uses the configured key and the terminal's expiry. The debtor is filled only for
    // a registered customer found in the store's table; a missing row leaves it empty.
    PedidoCobranca cobranca;
    cobranca.chave = m_config->chave;
    cobranca.expiracao = expiracao_cobranca_pix(m_terminal);
    cobranca.valor = pedido.requisicaoValor;
    // 1 is the shop's anonymous consumer.
    if (pedido.codCliente != 0 && pedido.codCliente != 1) {
        auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT nome, cnpj FROM cliente WHERE codigo = ?"),
                                                  {pedido.codCliente});
        if (q && q->next())
            cobranca.devedor = devedor_pix(q->value(0).toString(), q->value(1).toString());
    }
    // The txid is made here and passed to guarda before the request is sent, so a crash or a lost
    // answer after this point still leaves it in the row for resolve.
    const QString txid = novo_txid();
    if (guarda)
        guarda(txid);
    CobrancaPix criada;
    ProblemaPix problema;
    if (!c->criaCobranca(txid, cobranca, &criada, &problema)) {
        m_terminal.interacao().mensagem(problema.descricao());
        // Without an answer the charge may exist: it is removed, or kept for the next start.
        bool encerrada = problema.http != 0;
        if (!encerrada) {
            ProblemaPix p;
            // A removal that succeeds, or a 404 showing the charge never existed, proves that none
            // is left; any other outcome keeps the txid in the row.
            encerrada = c->removeCobranca(txid, nullptr, &p) || p.http == 404;
        }
        if (encerrada && guarda)
            guarda(QString());
        return pedido;
    }
    // The provider's txid wins when it returns one. The QR payload is pixCopiaECola, or, when that
    // is blank, it is built from the charge's location and the receiver's name, city and CEP.
    pedido.retorno.txid = criada.txid.isEmpty() ? txid : criada.txid;
    pedido.retorno.statusCobranca = criada.status;
    pedido.retorno.qrcode = criada.pixCopiaECola.trimmed();
    if (pedido.retorno.qrcode.isEmpty())
        pedido.retorno.qrcode =
            brcode_dinamico(criada.location, {m_config->nomeRecebedor, m_config->cidade, m_config->cep});
    frmpix janela(PecasPix{m_terminal, *c, m_tempos, m_pinpad}, pedido, m_janela);
    janela.exec();
    pedido = janela.fluxo().pedido();
    const StatusCobranca s = pedido.retorno.statusCobranca;
    // Only a charge removed by the receiver or the provider, and not approved, clears the stored
    // txid; any other status keeps it for resolve at the next start.
    if (guarda && pedido.retorno.statusTransaction != u"APPROVED" &&
        (s == StatusCobranca::RemovidaRecebedor || s == StatusCobranca::RemovidaPsp))
        guarda(QString());
    return pedido;
}

bool ServicoPix::SA_Cancelar_pix(const QString &e2e, double valor, const QString &forma)
{
    ClientePix *c = cliente();
    if (!c)
        return false;
    frmpix janela(PecasPix{m_terminal, *c, m_tempos, m_pinpad}, e2e, valor, forma, m_janela);
    janela.exec();
    return janela.fluxo().devolucao().statusDevolucao == StatusDevolucao::Devolvido;
}

// Without a sale attached, nothing is written and success is reported. A failed write alerts the
// operator with the reason.
bool ServicoPix::grava(const LinhaPagamento &linha)
{
    if (!m_venda)
        return true;
    QString erro;
    if (m_venda->gravaPagamento(linha, &erro))
        return true;
    m_terminal.interacao().alerta(erro);
    return false;
}

bool ServicoPix::paga(LinhaPagamento &linha, const QString &documento, int cliente)
{
    Q_UNUSED(documento);
    // An nsu means the row is already paid. Otherwise a leftover txid is settled first: paid ends
    // here with success, undetermined refuses to charge again, and closed falls through to a new
    // charge.
    if (!linha.nsu.isEmpty())
        return true;
    // A charge asked for before (the terminal stopped, or no answer came) is settled first.
    if (!linha.pixTxid.isEmpty()) {
        const Pendencia p = resolve(linha);
        if (p == Pendencia::Paga)
            return true;
        if (p == Pendencia::Indefinida)
            return false;
    }
    PedidoPix pedido{linha.forma, linha.valor, cliente, {}};
    // Every txid that guarda reports is written to the row at once, including the empty one that
    // clears it.
    pedido = SA_Efetuar_Pagamento_PIX(pedido, [&](const QString &txid) {
        linha.pixTxid = txid;
        grava(linha);
    });
    if (pedido.retorno.statusTransaction != u"APPROVED")
        return false;
    // The approved txid becomes the row's nsu, which is what later calls and recupera take as
    // paid.
    linha.nsu = pedido.retorno.txid;
    linha.e2e = pedido.retorno.e2e;
    linha.tipoIntegracao = 1;
    return grava(linha);
}

bool ServicoPix::cancela(const LinhaPagamento &linha)
{
    // The line's own amount: what that PIX paid.
    return SA_Cancelar_pix(linha.e2e, linha.valor, linha.forma);
}

// Settles a row's stored txid by asking the provider. Paga: the charge concluded with at least one
// PIX, and the row now carries nsu and e2e. Encerrada: the charge is gone (404) or in a final
// unpaid state, and the txid is cleared. Indefinida: the provider could not be read, or the charge
// is still active or has no status.
ServicoPix::Pendencia ServicoPix::resolve(LinhaPagamento &linha)
{
    ClientePix *c = cliente();
    if (!c)
        return Pendencia::Indefinida;
    CobrancaPix cob;
    ProblemaPix p;
    if (!c->consultaCobranca(linha.pixTxid, &cob, &p)) {
        if (p.http != 404)
            return Pendencia::Indefinida;
        linha.pixTxid.clear(); // never created
        grava(linha);
        return Pendencia::Encerrada;
    }
    if (cob.status == StatusCobranca::Ativa) {
        // An active charge is removed so it cannot be paid later. The removal's own result is
        // ignored because the second read decides.
        c->removeCobranca(linha.pixTxid, nullptr, nullptr);
        // Read again: it may have been paid in between.
        if (!c->consultaCobranca(linha.pixTxid, &cob, &p))
            return Pendencia::Indefinida;
    }
    if (cob.status == StatusCobranca::Concluida && !cob.pix.isEmpty()) {
        linha.nsu = linha.pixTxid;
        linha.e2e = cob.pix.first().endToEndId;
        linha.tipoIntegracao = 1;
        // The pix record is written only when the local table has none with this txid as NSU, so
        // repeated recoveries don't duplicate it.
        auto q = m_terminal.dm().local().consulta(QStringLiteral("SELECT 1 FROM pix WHERE NSU = ?"), {linha.pixTxid});
        if (!(q && q->next()))
            grava_pix(m_terminal, linha.pixTxid, linha.valor, linha.e2e);
        m_terminal.log().grava_log(QStringLiteral("PIX ") + linha.pixTxid + QStringLiteral(" PAGO R$ ") +
                                   formata_valor(linha.valor).trimmed() + QStringLiteral(" INCLUÍDO NA VENDA EM CURSO"));
        // Paid is reported only once the row is written; otherwise the caller treats the charge as
        // undetermined.
        return grava(linha) ? Pendencia::Paga : Pendencia::Indefinida;
    }
    if (cob.status == StatusCobranca::Ativa || cob.status == StatusCobranca::Nenhum)
        return Pendencia::Indefinida;
    linha.pixTxid.clear();
    grava(linha);
    return Pendencia::Encerrada;
}

int ServicoPix::recupera()
{
    if (!m_venda)
        return 0;
    int pagas = 0;
    // Each row is a copy, so resolve's changes reach the sale only through grava. Rows of another
    // event, rows already holding an nsu and rows without a txid are skipped.
    for (LinhaPagamento linha : m_venda->pagamentos()) {
        if (linha.evento != EventoPagamento::Pix || !linha.nsu.isEmpty() || linha.pixTxid.isEmpty())
            continue;
        if (resolve(linha) == Pendencia::Paga) {
            ++pagas;
            m_terminal.interacao().alerta(
                QStringLiteral("Pagamento PIX de R$ %1 recebido com o terminal fechado: incluído na venda em curso.")
                    .arg(formata_valor(linha.valor).trimmed()));
        }
    }
    return pagas;
}

} // namespace orvex
