/*
 * Connects the point of sale to the Payer Checkout client: it reads the account from `confignf`,
 * logs in lazily and caches the success, and starts the client's program when it does not answer.
 * Payments and cancellations each run in a modal window (`frmtef`, `frmcancelatef`). When one
 * ends, the service prints the receipts and, for payments, saves them as files. `gravaTransacao`
 * writes the `tef` row with `operacao` 8, and `registrada` looks such a row up again. `paga` and
 * `cancela` adapt the dispatcher's kind-8 payment lines to these calls.
 */
#include "payer_servico.h"

#include "frmcancelatef.h"
#include "frmtef.h"
#include "tef_paygo.h"

#include "data/banco.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/log.h"
#include "data/relogio.h"
#include "net/arquivos.h"
#include "print/impressao.h"
#include "print/terminal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace orvex {

namespace {

// `PAYER_login` and `PAYER_Senha` as the shop's row holds them now.
std::pair<QString, QString> contaPayer(const Banco &loja)
{
    auto q = loja.consulta(QStringLiteral("SELECT PAYER_login, PAYER_Senha FROM confignf"));
    // With no `confignf` row, both texts come back empty, so `inicia` treats the account as unset.
    if (!q || !q->next())
        return {};
    return {q->value(0).toString().trimmed(), q->value(1).toString()};
}

} // namespace

ServicoPayer::ServicoPayer(Terminal &terminal, TemposPayer tempos)
    : m_terminal(terminal)
    , m_tempos(tempos)
{
}

ServicoPayer::~ServicoPayer() = default;

// Built on first use and then kept, with the short `esperaMs` wait used for the payment polls.
ClientePayer &ServicoPayer::cliente()
{
    if (!m_cliente)
        m_cliente = std::make_unique<ClientePayer>(endereco_payer(m_terminal), m_tempos.esperaMs);
    return *m_cliente;
}

// A second client, kept apart from `cliente()`, so cancellation calls wait `esperaCancelamentoMs`
// instead of the payment's shorter wait.
ClientePayer &ServicoPayer::clienteCancelamento()
{
    if (!m_clienteCancelamento)
        m_clienteCancelamento = std::make_unique<ClientePayer>(endereco_payer(m_terminal), m_tempos.esperaCancelamentoMs);
    return *m_clienteCancelamento;
}

// Does nothing without a login in `confignf`. A client that already answers is logged in at once.
void ServicoPayer::inicia()
{
    if (contaPayer(m_terminal.dm().banco()).first.isEmpty())
        return;
    if (cliente().responde()) {
        m_login = LoginPayer();
        return;
    }
    // Not running: its program starts now and the login waits for the first payment.
    const QStringList comando = QProcess::splitCommand(m_terminal.path().texto(QStringLiteral("payer_programa")));
    // An empty or blank `payer_programa` setting leaves nothing to start, and nothing is logged.
    if (comando.isEmpty())
        return;
    const bool iniciado = QProcess::startDetached(comando.first(), comando.mid(1));
    m_terminal.log().grava_log((iniciado ? QStringLiteral("PAYER CHECKOUT INICIADO: ")
                                         : QStringLiteral("PAYER CHECKOUT NÃO INICIADO: ")) +
                               comando.first());
}

// Once a login succeeds it is cached, and the client is not asked again.
bool ServicoPayer::LoginPayer()
{
    if (m_login)
        return true;
    const auto [email, senha] = contaPayer(m_terminal.dm().banco());
    const RespostaHttp r = cliente().login(corpo_login_payer(email, senha));
    // No answer at all is told apart from a refusal: it alerts the operator and leaves `m_login`
    // false, so the next call tries again.
    if (!r.chegou()) {
        m_terminal.log().grava_log(QStringLiteral("LOGIN PAYER CHECKOUT SEM CONEXÃO: ") + email);
        m_terminal.interacao().alerta(QStringLiteral("Problemas de conexão/login com o PAYER CHECKOUT !"));
        return false;
    }
    const QJsonObject o = QJsonDocument::fromJson(r.corpo).object();
    // Success needs the answer's `email` member to equal the configured account. An empty account
    // always fails, even when the client echoes an empty email.
    m_login = !email.isEmpty() && o.value(QLatin1String("email")).toString() == email;
    // The account only: the password never reaches the log.
    m_terminal.log().grava_log((m_login ? QStringLiteral("LOGIN PAYER CHECKOUT: ") : QStringLiteral("LOGIN PAYER CHECKOUT RECUSADO: ")) +
                               email);
    return m_login;
}

// Fills the three codes from the `formas` row whose description is the payment form. Without such
// a row, the codes stay as they were, which are 0 for a fresh request and so omit their members
// from the body.
void ServicoPayer::preparaRequisicao(RequisicaoPayer &requisicao) const
{
    auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT TEF_PAYER_paymentMethod, TEF_PAYER_paymentType, "
                                                             "TEF_PAYER_paymentMethodSubType FROM formas WHERE descricao = ?"),
                                              {requisicao.Forma_Pagamento});
    if (q && q->next()) {
        requisicao.Requisicao_paymentMethod = q->value(0).toInt();
        requisicao.Requisicao_paymentType = q->value(1).toInt();
        requisicao.Requisicao_paymentMethodSubType = q->value(2).toInt();
    }
}

// Returns the commit's result. On failure, the database error is written through `erro` when it is
// given.
bool ServicoPayer::gravaTransacao(const RequisicaoPayer &requisicao, QString *erro)
{
    const RespostaPayer &r = requisicao.Retorno_TEF;
    QDateTime quando = data_hora_payer(r.transactionDateTime);
    if (!quando.isValid())
        quando = m_terminal.relogio().agora();
    // Prefers the client's own amount. Otherwise the requested cents are used, e.g. 1250 gives
    // 12.5.
    const double valor = r.valor ? *r.valor : double(requisicao.centavos) / 100.0;
    // Every text of the client is a bound value.
    Transacao t(m_terminal.dm().banco());
    t.insere(QStringLiteral("tef"), {{QStringLiteral("dh"), quando},
                                     {QStringLiteral("nsu"), r.idPayer},
                                     {QStringLiteral("valor"), arredonda_abnt(valor, 2)},
                                     {QStringLiteral("rede_adquirente"), r.acquirer},
                                     {QStringLiteral("Pagamento_Tipo"), r.paymentType},
                                     {QStringLiteral("Pagamento_Cartao"), r.flag},
                                     {QStringLiteral("Codigo_de_Autorizacao"), r.authorizerId},
                                     {QStringLiteral("Documento_numero"), r.documentNumber},
                                     {QStringLiteral("operacao"), 8}});
    if (t.commit())
        return true;
    if (erro)
        *erro = t.erro();
    return false;
}

// True when a kind-8 `tef` row already holds this `idPayer`. An answer without an id never
// matches.
bool ServicoPayer::registrada(const RespostaPayer &resposta) const
{
    if (resposta.idPayer.isEmpty())
        return false;
    auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT dh FROM tef WHERE nsu = ? AND operacao = 8"),
                                              {resposta.idPayer});
    // A client that numbers its transactions again is told apart by the time.
    const QDateTime quando = data_hora_payer(resposta.transactionDateTime);
    // When the client's time is unreadable, any row with the id counts. Otherwise only a row whose
    // `dh` equals that time does.
    while (q && q->next())
        if (!quando.isValid() || q->value(0).toDateTime() == quando)
            return true;
    return false;
}

void ServicoPayer::EfetuarPagamentoPayer(RequisicaoPayer &requisicao)
{
    {
        // The window lives only in this block, so it is gone before any receipt prints.
        frmtef janela(*this, requisicao, m_janela);
        janela.exec();
    }
    const RespostaPayer &r = requisicao.Retorno_TEF;
    if (!r.aprovada())
        return;
    imprimeVia(r.reducedShopPaymentReceipt);
    // The customer copy always prints when `perguntar_segunda_via_payer` is off. When it is on,
    // the copy prints only if the `alerta` question returns true.
    if (!m_terminal.path().booleano(QStringLiteral("perguntar_segunda_via_payer")) ||
        m_terminal.interacao().alerta(QStringLiteral("Deseja imprimir mais uma via do comprovante de Pagamento?"), 1))
        imprimeVia(r.reducedCustomerPaymentReceipt);
    guardaComprovantes(r);
}

bool ServicoPayer::CancelarPayer(const QString &id, const QString &codAutorizacao, const QString &forma,
                                 const QTime &hora, const QDate &data, double valor)
{
    bool cancelado = false, avisou = false;
    RespostaPayer r;
    {
        // The flow's results are copied out inside the block, because the window and its flow are
        // destroyed at its end.
        frmcancelatef janela(*this, {id, codAutorizacao, forma, hora, data, valor}, m_janela);
        janela.exec();
        cancelado = janela.fluxo().cancelado();
        avisou = janela.fluxo().avisou();
        r = janela.fluxo().resposta();
    }
    m_terminal.log().grava_log((cancelado ? QStringLiteral("PAYER CANCELADO idPayer: ") : QStringLiteral("PAYER NÃO CANCELADO idPayer: ")) +
                               id + QStringLiteral(" R$ ") + formata_valor(valor).trimmed());
    if (!cancelado) {
        // Avoids a second message when the window already explained the refusal.
        if (!avisou)
            m_terminal.interacao().alerta(QStringLiteral("O pagamento não foi cancelado no PAYER CHECKOUT !"));
        return false;
    }
    imprimeVia(r.reducedShopPaymentReceipt);
    imprimeVia(r.reducedCustomerPaymentReceipt);
    return true;
}

// --- the dispatcher's rows of kind 8 --------------------------------------------------

bool ServicoPayer::paga(LinhaPagamento &linha, const QString &documento, int)
{
    // A line that already has an NSU was paid before, so no new request is sent.
    if (!linha.nsu.isEmpty())
        return true;
    RequisicaoPayer req;
    req.Forma_Pagamento = linha.forma;
    // `llround` rather than truncation: 0.29 * 100.0 is 28.999…, which becomes 29 cents and not
    // 28.
    req.centavos = qint64(std::llround(arredonda_abnt(linha.valor, 2) * 100.0));
    req.Requisicao_documentNumber = documento;
    EfetuarPagamentoPayer(req);
    const RespostaPayer &r = req.Retorno_TEF;
    if (!r.aprovada())
        return false;
    preenche_cartao(linha, r.idPayer, r, m_terminal.dm().banco());
    return true;
}

bool ServicoPayer::cancela(const LinhaPagamento &linha)
{
    // The payment's time is the one its `tef` row kept; without it, its due date.
    QDateTime quando(linha.venc, QTime());
    // The newest kind-8 row for this NSU, by `numero`, wins when several share it. A missing or
    // invalid `dh` keeps the due date with no time.
    if (auto q = m_terminal.dm().banco().consulta(
            QStringLiteral("SELECT dh FROM tef WHERE nsu = ? AND operacao = 8 ORDER BY numero DESC"), {linha.nsu});
        q && q->next() && q->value(0).toDateTime().isValid())
        quando = q->value(0).toDateTime();
    return CancelarPayer(linha.nsu, linha.cAut, linha.forma, quando.time(), quando.date(), linha.valor);
}

// --- receipts -------------------------------------------------------------------------

// One copy on the receipt printer, its line breaks as the client sent them, then the cut.
void ServicoPayer::imprimeVia(const QString &texto)
{
    QStringList linhas = linhas_comprovante_payer(texto);
    // An empty receipt prints nothing, not even the cut.
    if (linhas.isEmpty())
        return;
    Impressao &impressao = m_terminal.impressao();
    // The cut sequence is added only for printer models that define one.
    if (const QString corte = impressao.modelo().guilhotina; !corte.isEmpty())
        linhas << corte;
    impressao.imprime_linhas(linhas);
}

void ServicoPayer::guardaComprovantes(const RespostaPayer &r)
{
    // Without an id there is no file name to build, so nothing is saved.
    if (r.idPayer.isEmpty())
        return;
    const QString pasta = m_terminal.dm().pasta_dados() + QStringLiteral("\\comprovantes_tef");
    const auto texto = [](const QString &via) { return linhas_comprovante_payer(via).join(QStringLiteral("\r\n")); };
    ArquivosDados &arquivos = m_terminal.arquivos();
    // `&` instead of `&&` makes the customer copy be written even when the shop copy fails. One
    // log line covers either failure.
    const bool ok =
        arquivos.envia_texto(texto(r.reducedShopPaymentReceipt), pasta, r.idPayer + QStringLiteral("_via_do_estabelecimento.txt")) &
        arquivos.envia_texto(texto(r.reducedCustomerPaymentReceipt), pasta, r.idPayer + QStringLiteral("_via_do_cliente.txt"));
    if (!ok)
        m_terminal.log().grava_log(QStringLiteral("COMPROVANTES PAYER NÃO GRAVADOS idPayer: ") + r.idPayer);
}

} // namespace orvex
