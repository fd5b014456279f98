/*
 * Drives a TEF card client for the terminal's card payments, cancellations and administrative
 * operations, and handles the client's events. Each public operation first makes sure the client
 * is loaded, from a factory or a shared library, and initialised. It then passes itself and a
 * RequisicaoPayGo to the TelaTef window, whose steps are preparaRequisicao and executaOperacao.
 * The client's asynchronous answers arrive as EventosTef calls that fill that request through
 * m_requisicao, until finalizaOperacao marks it executed and ends the window. Responses are
 * collected in m_respostas for printing, and pending transactions are confirmed only when a sale
 * records their NSU.
 */
#include "tef_paygo.h"

#include "pinpad_tef.h"
#include "tef_plugin.h"

#include "data/banco.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/log.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "net/arquivos.h"
#include "print/impressao.h"
#include "print/terminal.h"

#include <QDir>

#include <cmath>

namespace orvex {

namespace {

const QString naoConfigurado = QStringLiteral("TEF não configurado neste terminal !");

// Formats an amount in cents as a money value, with surrounding blanks trimmed.
QString textoCentavos(qint64 centavos)
{
    return formata_valor(double(centavos) / 100.0).trimmed();
}

qint64 centavosDe(double valor)
{
    return qint64(std::llround(arredonda_abnt(valor, 2) * 100.0));
}

} // namespace

// Position of the brand in a fixed list of nine, compared case-insensitively after trimming; any
// other brand, or an empty one, gives 9.
int indice_bandeira(const QString &flag)
{
    static const char *const bandeiras[] = {"VISA",  "MASTERCARD", "AMERICANEXPRESS", "SOROCRED", "DINERSCLUB",
                                            "ELO",   "HIPERCARD",  "AURA",            "CABAL"};
    for (int i = 0; i < 9; ++i)
        if (flag.trimmed().compare(QLatin1String(bandeiras[i]), Qt::CaseInsensitive) == 0)
            return i;
    return 9;
}

// The acquirer's CNPJ, looked up first by description and then by the rede_2 column; empty when
// the name is empty or neither column matches.
QString cnpj_adquirente(const Banco &loja, const QString &acquirer)
{
    if (acquirer.isEmpty())
        return {};
    for (const char *coluna : {"descricao", "rede_2"}) {
        auto q = loja.consulta(QStringLiteral("SELECT cnpj FROM adquirentes WHERE %1 = ?").arg(QLatin1String(coluna)),
                               {acquirer});
        if (q && q->next())
            return q->value(0).toString();
    }
    return {};
}

// True when the NSU appears in a recorded sale (cupom2 in the store database) or in the sale in
// progress (venda1 in the local database); an empty NSU is never counted as held.
bool nsu_guardado(const Banco &loja, const Banco &local, const QString &nsu)
{
    if (nsu.isEmpty())
        return false;
    auto venda = loja.consulta(QStringLiteral("SELECT 1 FROM cupom2 WHERE NSU = ? LIMIT 1"), {nsu});
    if (venda && venda->next())
        return true;
    auto emCurso = local.consulta(QStringLiteral("SELECT 1 FROM venda1 WHERE NSU = ? LIMIT 1"), {nsu});
    return emCurso && emCurso->next();
}

// The PIN pad belongs to PIX when a port is set and pix_QRCode is 1, and inicializa then refuses
// to start the card client.
bool pinpad_do_pix(const ConfigTerminal &path)
{
    return !path.texto(QStringLiteral("PINPAD_Porta")).trimmed().isEmpty() &&
           path.inteiro(QStringLiteral("pix_QRCode")) == 1;
}

TefPayGo::TefPayGo(Terminal &terminal, TelaTef &tela, FabricaCliente fabrica)
    : m_terminal(terminal)
    , m_tela(tela)
    , m_fabrica(std::move(fabrica))
{
}

// Detaches the events first, so nothing the client does while it is being destroyed reaches this
// object.
TefPayGo::~TefPayGo()
{
    if (m_cliente)
        m_cliente->defineEventos(nullptr);
}

// Built fresh from the terminal's settings at each initialisation. paygo_TimeOut is in seconds, so
// 90 gives 90000 ms; zero or a negative value keeps the 120000 ms default.
ConfigTef TefPayGo::config() const
{
    const ConfigTerminal &path = m_terminal.path();
    ConfigTef c;
    c.codEmpresa = path.texto(QStringLiteral("paygo_codEmpresa"));
    c.codFilial = path.texto(QStringLiteral("paygo_codFilial"));
    c.codTerminal = path.texto(QStringLiteral("paygo_codTerminal"));
    c.enderecoServidor = path.texto(QStringLiteral("paygo_enderecoServidor"));
    c.operador = path.texto(QStringLiteral("paygo_Operador"));
    c.portaPinPad = path.texto(QStringLiteral("paygo_portaPinPad"));
    c.comprovanteReduzido = path.booleano(QStringLiteral("paygo_comprovante_reduzido"));
    c.qrcode = path.inteiro(QStringLiteral("paygoqrcode"));
    c.arquivoLog = QDir(m_terminal.dm().pastaTrabalho()).filePath(QStringLiteral("TEF/tef.txt"));
    if (const int segundos = path.inteiro(QStringLiteral("paygo_TimeOut")); segundos > 0)
        c.tempoLimiteMs = segundos * 1000;
    c.softwareHouse = QStringLiteral("Orvex");
    c.aplicacao = QStringLiteral("Orvex");
    c.versao = QStringLiteral("4.4");
    c.razaoSocial = m_terminal.configLoja().dados.razao;
    c.cnpj = m_terminal.configLoja().dados.cnpj;
    return c;
}

// The order matters. A terminal without paygotef is refused even if a client is running. An
// initialised client returns before the PIX check. The TEF folder, where the client's log file
// goes, is created before the client starts.
bool TefPayGo::inicializa(QString *erro)
{
    const ConfigTerminal &path = m_terminal.path();
    const auto recusa = [erro](const QString &motivo) {
        if (erro)
            *erro = motivo;
        return false;
    };
    if (!path.booleano(QStringLiteral("paygotef")))
        return recusa(naoConfigurado);
    if (inicializado())
        return true;
    // The PIN pad then shows the PIX charges and is not the card client's.
    if (pinpad_do_pix(path))
        return recusa(QStringLiteral("O PIN pad está reservado ao PIX neste terminal !"));
    if (!cliente(erro))
        return false;
    QDir().mkpath(QDir(m_terminal.dm().pastaTrabalho()).filePath(QStringLiteral("TEF")));
    return m_cliente->inicializa(config(), erro);
}

// A factory, when given, replaces loading paygo_biblioteca. A loaded client is kept even if its
// initialisation later fails, so it is loaded only once; a failed load leaves it empty and the
// next call retries.
ClienteTef *TefPayGo::cliente(QString *erro)
{
    if (m_cliente)
        return m_cliente.get();
    if (m_fabrica) {
        m_cliente = m_fabrica(erro);
    } else {
        const QString biblioteca = m_terminal.path().texto(QStringLiteral("paygo_biblioteca"));
        if (biblioteca.isEmpty()) {
            if (erro)
                *erro = naoConfigurado;
            return nullptr;
        }
        m_cliente = carrega_cliente_tef(biblioteca, erro);
    }
    if (m_cliente)
        m_cliente->defineEventos(this);
    return m_cliente.get();
}

void TefPayGo::finaliza()
{
    if (inicializado())
        m_cliente->finaliza();
}

bool TefPayGo::inicializado() const
{
    return m_cliente && m_cliente->inicializado();
}

// The client started, or the operator told why it is not.
bool TefPayGo::pronto()
{
    QString erro;
    if (inicializa(&erro))
        return true;
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(erro.isEmpty() ? naoConfigurado : erro);
    return false;
}

// --- the dispatcher's card rows -------------------------------------------------

bool TefPayGo::paga(LinhaPagamento &linha, const QString &documento, int)
{
    if (!pronto())
        return false;
    RequisicaoPayGo req;
    req.Forma_Pagamento = linha.forma;
    req.centavos = centavosDe(linha.valor);
    req.Requisicao_documentNumber = documento;
    EfetuarPagamentoPayGo(req);
    const RespostaPayGo &r = req.Retorno_TEF;
    // A rejected or unfinished payment leaves the row untouched.
    if (!r.aprovada())
        return false;
    preenche_cartao(linha, r.idPaygo, r, m_terminal.dm().banco());
    return true;
}

bool TefPayGo::cancela(const LinhaPagamento &linha)
{
    return SA_Cancelar_tef_paygo(linha.nsu, linha.cAut, linha.rede, centavosDe(linha.valor));
}

// Confirms by the finalisation key stored for the NSU, taken from the newest tef row; with no row
// the key stays empty.
void TefPayGo::confirma(const LinhaPagamento &linha)
{
    if (!inicializado())
        return; // still pending at the client: settled at the next start by the rule
    RespostaTef t;
    t.nsu = linha.nsu;
    t.rede = linha.rede;
    if (auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT chave FROM tef WHERE nsu = ? ORDER BY numero DESC"),
                                                  {linha.nsu});
        q && q->next())
        t.finalizacao = q->value(0).toString();
    m_cliente->confirma(t);
    m_terminal.log().grava_log(QStringLiteral("TEF CONFIRMADO NSU: ") + linha.nsu);
}

// --- the operations ---------------------------------------------------------------

void TefPayGo::EfetuarPagamentoPayGo(RequisicaoPayGo &requisicao)
{
    // The window returns once the operation has ended. The request dies with this function, so the
    // pointer to it is cleared. On approval the shop copy prints, and the customer copy follows
    // unless perguntar_segunda_via_payer is on and the operator declines.
    m_tela.executa(*this, requisicao, ModoTef::Pagamento);
    m_requisicao = nullptr; // the request lives no longer than the window
    const RespostaPayGo &r = requisicao.Retorno_TEF;
    if (r.aprovada()) {
        imprimeVia(r.reducedShopPaymentReceipt);
        if (!m_terminal.path().booleano(QStringLiteral("perguntar_segunda_via_payer")) ||
            m_terminal.interacao().alerta(QStringLiteral("Deseja imprimir via do cliente?"), 1))
            imprimeVia(r.reducedCustomerPaymentReceipt);
    }
    // Receipts are archived for any response that carries an NSU.
    if (!r.idPaygo.isEmpty())
        guardaComprovantes(r);
}

bool TefPayGo::SA_Cancelar_tef_paygo(const QString &nsu, const QString &codautoriza, const QString &rede,
                                     qint64 centavos)
{
    if (!pronto())
        return false;
    RequisicaoPayGo req;
    req.nsu = nsu;
    req.codAutorizacao = codautoriza;
    req.rede = rede;
    req.centavos = centavos;
    // The transaction date comes from the newest tef row for the NSU; without one it stays null.
    if (auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT dh FROM tef WHERE nsu = ? ORDER BY numero DESC"), {nsu});
        q && q->next())
        req.data = q->value(0).toDate();
    m_tela.executa(*this, req, ModoTef::Cancelamento);
    m_requisicao = nullptr; // the request lives no longer than the window
    // Cancelled only when the operation finished and the client reported success.
    const bool cancelado = req.executado && req.Resposta == u"Cancelado";
    m_terminal.log().grava_log((cancelado ? QStringLiteral("TEF CANCELADO NSU: ") : QStringLiteral("TEF NÃO CANCELADO NSU: ")) +
                               nsu + QStringLiteral(" R$ ") + textoCentavos(centavos));
    return cancelado;
}

void TefPayGo::SA_administrativopaygo()
{
    if (!pronto())
        return;
    RequisicaoPayGo req;
    m_tela.executa(*this, req, ModoTef::Administrativo);
    m_requisicao = nullptr; // the request lives no longer than the window
    // Every response the operation stored; those printed when it ended are not printed again.
    if (req.executado)
        imprimeTodosComprovantes();
}

// --- the window's steps -----------------------------------------------------------

void TefPayGo::preparaRequisicao(RequisicaoPayGo &requisicao, ModoTef modo)
{
    // Modality, card type, financing and authoriser come from the payment form's row; with no
    // matching form they keep their defaults. A payment takes its control number from the receipt
    // sequence, or "1" when the column is null or no sistema row exists.
    const Banco &loja = m_terminal.dm().banco();
    if (auto q = loja.consulta(QStringLiteral("SELECT TEF_PAYGO_Modalidade, TEF_PAYGO_Tipocartao, "
                                              "TEF_PAYGO_ModFinanciamento, TEF_PAYGO_autorizador FROM formas "
                                              "WHERE descricao = ?"),
                               {requisicao.Forma_Pagamento});
        q && q->next()) {
        requisicao.Requisicao_modalidade = q->value(0).toInt();
        requisicao.Requisicao_Tipocartao = q->value(1).toInt();
        requisicao.Requisicao_ModFinanciamento = q->value(2).toInt();
        requisicao.Requisicao_autorizador = q->value(3).toString();
    }
    if (modo == ModoTef::Pagamento) {
        auto q = loja.consulta(QStringLiteral("SELECT CUPOM_Numero_sequencial FROM sistema"));
        const QVariant n = q && q->next() ? q->value(0) : QVariant();
        requisicao.nro_controle = n.isNull() ? QStringLiteral("1") : n.toString();
    }
}

// Every piece of per-operation state is reset before the client is called, because the events
// below read and set it. Without a client the operation fails at once through finalizaOperacao, so
// the window still ends.
void TefPayGo::executaOperacao(RequisicaoPayGo &requisicao, ModoTef modo)
{
    m_requisicao = &requisicao;
    m_modo = modo;
    requisicao.executado = false;
    requisicao.Resposta.clear();
    requisicao.Retorno_TEF = {};
    m_respostas.clear();
    m_canceladoNaOperacao = false;
    tefCanceladoPeloOperador = false;
    trans_tef_Confirmada = false;
    m_ultimaEspera.clear();
    if (!m_cliente) {
        RespostaTef r;
        // An administrative operation is reported here as a payment; with m_modo Administrativo,
        // finalizaOperacao then only marks it executed.
        r.operacao = modo == ModoTef::Cancelamento ? OperacaoTef::Cancelamento : OperacaoTef::Pagamento;
        r.textoOperador = naoConfigurado;
        finalizaOperacao(r);
        return;
    }
    switch (modo) {
    case ModoTef::Pagamento: {
        PedidoTef p;
        p.controle = requisicao.nro_controle;
        p.centavos = requisicao.centavos;
        p.documento = requisicao.Requisicao_documentNumber;
        p.autorizador = requisicao.Requisicao_autorizador;
        p.modalidade = requisicao.Requisicao_modalidade;
        p.tipoCartao = requisicao.Requisicao_Tipocartao;
        p.financiamento = requisicao.Requisicao_ModFinanciamento;
        m_cliente->paga(p);
        break;
    }
    case ModoTef::Administrativo:
        m_cliente->administrativo();
        break;
    case ModoTef::Cancelamento:
        m_cliente->cancela({requisicao.nsu, requisicao.codAutorizacao, requisicao.rede, requisicao.centavos, requisicao.data});
        break;
    }
}

void TefPayGo::cancelaPeloOperador()
{
    // The next esperaOperacao consumes this flag and tells the client to abort.
    tefCanceladoPeloOperador = true;
    m_canceladoNaOperacao = true;
}

// Inserts one tef row for the approved payment inside a transaction, with operacao written as 2.
// On a failed commit the database's error is returned.
bool TefPayGo::gravaTransacao(const RequisicaoPayGo &requisicao, QString *erro)
{
    const RespostaPayGo &r = requisicao.Retorno_TEF;
    Transacao t(m_terminal.dm().banco());
    // Every text of the client is a bound value: an apostrophe in an
    // acquirer's name never loses an approved charge.
    t.insere(QStringLiteral("tef"), {{QStringLiteral("dh"), r.quando},
                                     {QStringLiteral("nsu"), r.idPaygo},
                                     {QStringLiteral("valor"), double(r.centavos) / 100.0},
                                     {QStringLiteral("rede_adquirente"), r.acquirer},
                                     {QStringLiteral("Pagamento_Tipo"), r.paymentType},
                                     {QStringLiteral("Pagamento_Cartao"), r.flag},
                                     {QStringLiteral("Codigo_de_Autorizacao"), r.authorizerId},
                                     {QStringLiteral("Documento_numero"), r.documentNumber},
                                     {QStringLiteral("chave"), r.finalizacao},
                                     {QStringLiteral("operacao"), 2}});
    if (t.commit())
        return true;
    if (erro)
        *erro = t.erro();
    return false;
}

// --- receipts -----------------------------------------------------------------------

// One copy on the receipt printer, then the model's feed and its cut.
void TefPayGo::imprimeVia(const QString &texto)
{
    // A blank copy prints nothing, not even the feed or the cut. Otherwise modelo.avanco empty
    // lines are appended, then the cut sequence when the model has one.
    if (texto.trimmed().isEmpty())
        return;
    Impressao &impressao = m_terminal.impressao();
    const ModeloImpressora modelo = impressao.modelo();
    QStringList linhas = texto.split(u'\n');
    for (int i = 0; i < modelo.avanco; ++i)
        linhas << QString();
    if (!modelo.guilhotina.isEmpty())
        linhas << modelo.guilhotina;
    impressao.imprime_linhas(linhas);
}

// The shop copy prints when it is not blank. The customer copy is asked about only when
// perguntar_segunda_via_payer is on.
void TefPayGo::imprimeComprovantes(const RespostaTef &resposta)
{
    imprimeVia(resposta.viaEstabelecimento);
    if (resposta.viaCliente.trimmed().isEmpty())
        return;
    if (!m_terminal.path().booleano(QStringLiteral("perguntar_segunda_via_payer")) ||
        m_terminal.interacao().alerta(QStringLiteral("Deseja imprimir mais uma via do comprovante de Pagamento?"), 1))
        imprimeVia(resposta.viaCliente);
}

void TefPayGo::imprimeTodosComprovantes()
{
    // Each response is marked printed before it prints, and the loop goes by index over the live
    // list, so responses added during printing are still reached and none prints twice.
    for (qsizetype i = 0; i < m_respostas.size(); ++i) {
        if (m_respostas[i].impressa)
            continue;
        m_respostas[i].impressa = true;
        const RespostaTef r = m_respostas[i].resposta; // a question below may let the client add more
        imprimeComprovantes(r);
    }
}

// A response reported twice (at the end of its transaction and of the operation) is kept once.
void TefPayGo::guardaResposta(const RespostaTef &r)
{
    // Two responses count as the same when the operation, NSU, finalisation key and both copies
    // all match; any difference keeps both.
    for (const RespostaGuardada &g : std::as_const(m_respostas)) {
        const RespostaTef &o = g.resposta;
        if (o.operacao == r.operacao && o.nsu == r.nsu && o.finalizacao == r.finalizacao &&
            o.viaEstabelecimento == r.viaEstabelecimento && o.viaCliente == r.viaCliente)
            return;
    }
    m_respostas.append({r, false});
}

void TefPayGo::guardaComprovantes(const RespostaPayGo &r)
{
    // Both copies are written under comprovantes_tef, named by NSU. The bitwise & makes the second
    // write run even when the first fails, and either failure is logged.
    const QString pasta = m_terminal.dm().pasta_dados() + QStringLiteral("\\comprovantes_tef");
    ArquivosDados &arquivos = m_terminal.arquivos();
    const bool ok =
        arquivos.envia_texto(r.reducedShopPaymentReceipt, pasta, r.idPaygo + QStringLiteral("_via_do_estabelecimento.txt")) &
        arquivos.envia_texto(r.reducedCustomerPaymentReceipt, pasta, r.idPaygo + QStringLiteral("_via_do_cliente.txt"));
    if (!ok)
        m_terminal.log().grava_log(QStringLiteral("COMPROVANTES TEF NÃO GRAVADOS NSU: ") + r.idPaygo);
}

// --- the client's events -----------------------------------------------------------

void TefPayGo::gravaLog(const QString &linha)
{
    m_terminal.log().grava_log(linha);
}

void TefPayGo::exibeMensagem(const QString &texto, DestinoMensagem, int ms)
{
    // A text with a duration becomes a timed alert. Anything else goes to the window, where an
    // empty text is sent as a single space.
    if (!texto.isEmpty() && ms > 0) {
        m_terminal.interacao().alertaTef(texto, 0, ms);
        return;
    }
    m_tela.mensagem(texto.isEmpty() ? QStringLiteral(" ") : texto);
}

bool TefPayGo::esperaOperacao(const QString &operacao)
{
    if (operacao != m_ultimaEspera) { // once per operation, not at every poll
        m_ultimaEspera = operacao;
        m_terminal.log().grava_log(QStringLiteral("QuandoEsperarOperacao: ") + operacao);
    }
    // The cancel flag is consumed once: each operator cancel gives one false, and later polls go
    // on.
    if (tefCanceladoPeloOperador) {
        tefCanceladoPeloOperador = false;
        return false;
    }
    trans_tef_Confirmada = true;
    return true;
}

int TefPayGo::perguntaMenu(const QString &titulo, const QStringList &opcoes)
{
    m_terminal.log().grava_log(QStringLiteral("QuandoPerguntarMenu: ") + titulo + QStringLiteral("\r\n") +
                               opcoes.join(QStringLiteral("\r\n")));
    // An empty menu is left at once, without opening the window and without counting as a cancel.
    if (opcoes.isEmpty())
        return -1;
    const int escolhida = m_tela.menu(titulo, opcoes);
    // Leaving the menu, like leaving a field, records the operation as cancelled by the operator.
    if (escolhida < 0)
        m_canceladoNaOperacao = true;
    return escolhida;
}

std::optional<QString> TefPayGo::perguntaCampo(const CampoTef &campo)
{
    m_terminal.log().grava_log(QStringLiteral("QuandoPerguntarCampo: ") + campo.titulo);
    // Validation types 9 and 10 are answered with the logged-in operator's name, without asking.
    if (campo.tipoValidacao == 9 || campo.tipoValidacao == 10)
        return m_terminal.sessao().nomequem;
    const auto resposta = m_tela.campo(campo);
    if (!resposta)
        m_canceladoNaOperacao = true;
    return resposta;
}

void TefPayGo::exibeQRCode(const QString &dados)
{
    // With paygoqrcode 2 and the PIN pad on, an empty payload restores its logo, and a QR the PIN
    // pad shows ends the call; a failed display falls through. Any destination other than 4 uses
    // the window. Destination 4 prints the QR on the receipt printer, and an empty payload prints
    // nothing.
    const int destino = m_terminal.path().inteiro(QStringLiteral("paygoqrcode"));
    // On the PIN pad when it is on; the screen otherwise.
    if (destino == 2 && m_pinpad && m_pinpad->ligado()) {
        if (dados.isEmpty()) {
            m_pinpad->mostraLogo();
            return;
        }
        if (m_pinpad->mostraQr(dados))
            return;
    }
    if (destino != 4) {
        m_tela.qrcode(dados);
        return;
    }
    if (!dados.isEmpty())
        m_terminal.impressao().ImprimirRelatorio(QStringLiteral("</ce><qrcode_largura>8</qrcode_largura><qrcode>") + dados +
                                                 QStringLiteral("</qrcode></lf>"));
}

void TefPayGo::finalizaOperacao(const RespostaTef &r)
{
    QStringList log{QString(), QString(), QStringLiteral("------ Fim da Operação ------"),
                    QStringLiteral("Sucesso: ") + (r.sucesso ? QStringLiteral("SIM") : QStringLiteral("NÃO")),
                    QStringLiteral("Resultado: ") + r.textoOperador};
    // Card details are logged only when the response carries an amount.
    if (r.centavos > 0)
        log << QStringLiteral("- Rede: ") + r.rede << QStringLiteral("- NSU: ") + r.nsu
            << QStringLiteral("- Parcelas: %1, parcelado por: %2").arg(r.parcelas).arg(r.financiamento)
            << QStringLiteral("- Tipo Cartão: ") + (r.credito ? QStringLiteral("Crédito") : QStringLiteral("Debito"))
            << QStringLiteral(" - Valor: ") + textoCentavos(r.centavos) << QStringLiteral("- PWINFO_REQNUM: ") + r.reqnum;
    if (!r.sucesso && r.textoOperador.contains(QStringLiteral("PENDENTE")))
        log << QStringLiteral("Transação será ESTORNADA");
    for (const QString &l : std::as_const(log))
        m_terminal.log().grava_log(l);

    guardaResposta(r);
    // A cancellation or an administrative operation that went through prints
    // the receipts of every response it stored (a payment's are printed by
    // EfetuarPagamentoPayGo).
    if (r.sucesso && r.operacao != OperacaoTef::Pagamento)
        imprimeTodosComprovantes();
    // Once the window has ended, m_requisicao is null and only logging, storing and printing
    // happen.
    if (!m_requisicao)
        return;
    RequisicaoPayGo &req = *m_requisicao;
    // Only a payment answer in payment mode fills Retorno_TEF, which is reset first so a rejection
    // carries no earlier data. A missing time falls back to the clock, and a zero amount to the
    // requested cents: a 0-cent response to a 1500-cent request records 1500.
    if (r.operacao == OperacaoTef::Pagamento && m_modo == ModoTef::Pagamento) {
        RespostaPayGo &t = req.Retorno_TEF;
        t = {};
        if (r.sucesso) {
            t.quando = r.quando.isValid() ? r.quando : m_terminal.relogio().agora();
            t.transactionDateTime = t.quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            t.idPaygo = r.nsu;
            t.centavos = r.centavos > 0 ? r.centavos : req.centavos;
            t.value = textoCentavos(t.centavos);
            t.acquirer = r.rede;
            t.paymentType = r.tipoPagamento;
            t.flag = r.bandeira;
            t.authorizerId = r.autorizacao;
            t.documentNumber = req.Requisicao_documentNumber;
            t.statusTransaction = QStringLiteral("APPROVED");
            t.reducedShopPaymentReceipt = r.viaEstabelecimento;
            t.reducedCustomerPaymentReceipt = r.viaCliente;
            t.finalizacao = r.finalizacao;
        } else {
            t.statusTransaction = QStringLiteral("REJECTED");
            t.rejectionInfo = r.textoOperador;
        }
    } else if (r.operacao == OperacaoTef::Cancelamento) {
        req.Resposta = r.sucesso ? QStringLiteral("Cancelado") : QStringLiteral("Não Cancelado");
    }
    // Every answer marks the request executed and ends the window, whether it succeeded or not.
    req.executado = true;
    m_tela.terminou();
}

void TefPayGo::finalizaTransacao(const RespostaTef &r)
{
    guardaResposta(r);
    // A cancellation marks the request executed at the end of its transaction even when it fails;
    // an administrative operation does so only on success.
    if (m_requisicao && (r.operacao == OperacaoTef::Cancelamento || (r.operacao == OperacaoTef::Administrativa && r.sucesso)))
        m_requisicao->executado = true;
}

// A pending transaction is confirmed only when a recorded sale or the sale in
// progress holds it; otherwise it is undone, so no card is ever charged
// without a sale that records it.
bool TefPayGo::transacaoPendente(const RespostaTef &r, const QString &erro)
{
    const bool guardado = nsu_guardado(m_terminal.dm().banco(), m_terminal.dm().local(), r.nsu);
    m_terminal.log().grava_log(QStringLiteral("Transação Pendente NSU: ") + r.nsu + u' ' + erro +
                               (guardado ? QStringLiteral(" - CONFIRMADA") : QStringLiteral(" - DESFEITA")));
    // The operator is shown the undone NSU and amount; a confirmed transaction is only logged.
    if (!guardado)
        m_terminal.interacao().alerta(QStringLiteral("Transação Pendente desfeita: nenhuma venda a registra."), 0,
                                      QStringLiteral("NSU ") + r.nsu + QStringLiteral(" R$ ") + textoCentavos(r.centavos));
    return guardado;
}

} // namespace orvex
