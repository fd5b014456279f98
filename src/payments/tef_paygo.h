#pragma once

#include "tef_cliente.h"

#include "sale/fim_venda.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orvex {

class Banco;
class ConfigTerminal;
class PinPadTef;
class Terminal;

// The card client's answer as the terminal keeps it (TTEF_PAYGO_Resp).
struct RespostaPayGo {
    QString idPaygo, transactionDateTime, value, paymentType, statusTransaction, rejectionInfo;
    QString acquirer, flag, authorizerId, documentNumber;
    QString reducedShopPaymentReceipt, reducedCustomerPaymentReceipt;
    qint64 centavos = 0; // the amount; `value` is only its text
    QDateTime quando;
    QString finalizacao; // what confirms or undoes it at the client

    bool aprovada() const { return statusTransaction == u"APPROVED"; }
};

// A request to the card client (TTEF_PAYGO_Req). Amounts are cents.
struct RequisicaoPayGo {
    QString nro_controle;
    QString Forma_Pagamento;
    qint64 centavos = 0; // Requisicao_valor
    int Requisicao_modalidade = 0, Requisicao_Tipocartao = 0, Requisicao_ModFinanciamento = 0;
    QString Requisicao_documentNumber, Requisicao_autorizador;
    bool executado = false;
    QString Resposta; // a cancellation: "Cancelado" or "Não Cancelado"
    RespostaPayGo Retorno_TEF;
    // A cancellation: the transaction to undo.
    QString nsu, codAutorizacao, rede;
    QDate data;
};

// The modes of frmtefpaygo.
enum class ModoTef { Pagamento = 0, Administrativo = 1, Cancelamento = 2 };

class TefPayGo;

// What the TEF window and its dialogs show; the logic asks through this, so
// tests can drive the real windows or answer in code.
class TelaTef
{
public:
    virtual ~TelaTef() = default;
    // frmtefpaygo in `modo` for the request, modal; returns when it closed.
    virtual void executa(TefPayGo &tef, RequisicaoPayGo &requisicao, ModoTef modo) = 0;
    virtual void mensagem(const QString &texto) = 0;  // the message panel
    virtual void qrcode(const QString &dados) = 0;    // empty hides it
    virtual int menu(const QString &titulo, const QStringList &opcoes) = 0;     // frmmenutefpaygo, -1 when left
    virtual std::optional<QString> campo(const CampoTef &campo) = 0;          // frmobtemcampotefpaygo
    // The operation in course just ended (`executado` set).
    virtual void terminou() {}
};

// The brand index of a standard brand code: VISA 0 … CABAL 8, anything else 9.
int indice_bandeira(const QString &flag);
// The acquirer's CNPJ: by `descricao`, then by `rede_2`; empty when unknown.
QString cnpj_adquirente(const Banco &loja, const QString &acquirer);
// The payment row of a card the client approved, from its answer (the TEF
// client's or the checkout program's: the same fields under the same names).
template <class Resposta>
void preenche_cartao(LinhaPagamento &linha, const QString &nsu, const Resposta &r, const Banco &loja)
{
    linha.nsu = nsu;
    linha.rede = r.acquirer;
    linha.nomeProduto = r.flag;
    linha.cAut = r.authorizerId;
    linha.descricao = r.documentNumber;
    linha.bandeiraCartao = indice_bandeira(r.flag);
    linha.cnpjIntegradora = cnpj_adquirente(loja, r.acquirer);
    linha.tipoIntegracao = 1;
}
// Whether a stored sale (`cupom2`) or the sale in progress (`venda1`) holds this NSU.
bool nsu_guardado(const Banco &loja, const Banco &local, const QString &nsu);
// Whether the PIN pad shows the PIX charges (`PINPAD_Porta` set and
// `pix_QRCode` 1): it is then turned on at start and the card client is not
// initialised for payments.
bool pinpad_do_pix(const ConfigTerminal &path);

// The card payments through the TEF client: the component set-up from the
// terminal's `paygo_*` settings, the dispatcher's card rows (the electronic
// peer of kind 2), EfetuarPagamentoPayGo with its receipts, the client's
// event handlers, pending transactions, cancellation and the administrative menu.
//
// An approved payment stays pending at the client until the sale holding it
// is recorded (confirma); a pending transaction found later is confirmed only
// when a stored sale or the sale in progress holds its NSU, and undone otherwise.
class TefPayGo final : public EventosTef, public PeerPagamento
{
public:
    // Builds a client from the plug-in named by the settings; tests give their own.
    using FabricaCliente = std::function<std::unique_ptr<ClienteTef>(QString *erro)>;

    TefPayGo(Terminal &terminal, TelaTef &tela, FabricaCliente fabrica = {});
    ~TefPayGo() override;

    // Component set-up and initialisation (pending transactions are settled
    // here). False, with the reason, when TEF is off or cannot start.
    bool inicializa(QString *erro = nullptr);
    bool inicializado() const;
    // The card client of the plug-in, loaded but not initialised (the PIN pad
    // is reached through it); nothing, with the reason, when there is none.
    ClienteTef *cliente(QString *erro = nullptr);
    // The client no longer initialised for payments (the PIN pad takes its port).
    void finaliza();
    // The PIN pad that shows the client's QR codes when `paygoqrcode` is 2 and it is on.
    void definePinPad(PinPadTef *pinpad) { m_pinpad = pinpad; }

    // The electronic peer of kind 2.
    bool paga(LinhaPagamento &linha, const QString &documento, int cliente) override;
    bool cancela(const LinhaPagamento &linha) override;
    void confirma(const LinhaPagamento &linha) override;

    void EfetuarPagamentoPayGo(RequisicaoPayGo &requisicao);
    bool SA_Cancelar_tef_paygo(const QString &nsu, const QString &codautoriza, const QString &rede, qint64 centavos);
    void SA_administrativopaygo();

    // --- the steps of frmtefpaygo ---
    // Activation: the method's TEF columns and the control number into the request.
    void preparaRequisicao(RequisicaoPayGo &requisicao, ModoTef modo);
    // Starts (or retries) the operation of the mode on the request.
    void executaOperacao(RequisicaoPayGo &requisicao, ModoTef modo);
    bool canceladoPeloOperador() const { return m_canceladoNaOperacao; }
    // Esc while the client works: the operation is asked to end.
    void cancelaPeloOperador();
    // An approved payment recorded in `tef`; false with the reason when not.
    bool gravaTransacao(const RequisicaoPayGo &requisicao, QString *erro = nullptr);

    // --- the client's events ---
    void gravaLog(const QString &linha) override;
    void exibeMensagem(const QString &texto, DestinoMensagem destino, int ms) override;
    bool esperaOperacao(const QString &operacao) override;
    int perguntaMenu(const QString &titulo, const QStringList &opcoes) override;
    std::optional<QString> perguntaCampo(const CampoTef &campo) override;
    void exibeQRCode(const QString &dados) override;
    void finalizaOperacao(const RespostaTef &resposta) override;
    void finalizaTransacao(const RespostaTef &resposta) override;
    bool transacaoPendente(const RespostaTef &resposta, const QString &erro) override;

    // The client's settings from the terminal's `paygo_*` row.
    ConfigTef config() const;

private:
    bool pronto();
    void imprimeVia(const QString &texto);
    void imprimeComprovantes(const RespostaTef &resposta);
    // Every response of the operation not printed yet, in the order the client reported them.
    void imprimeTodosComprovantes();
    void guardaResposta(const RespostaTef &resposta);
    void guardaComprovantes(const RespostaPayGo &resposta);

    Terminal &m_terminal;
    TelaTef &m_tela;
    FabricaCliente m_fabrica;
    std::unique_ptr<ClienteTef> m_cliente;
    RequisicaoPayGo *m_requisicao = nullptr;
    ModoTef m_modo = ModoTef::Pagamento;
    bool tefCanceladoPeloOperador = false;
    bool trans_tef_Confirmada = false;
    bool m_canceladoNaOperacao = false;
    QString m_ultimaEspera;
    PinPadTef *m_pinpad = nullptr;
    // The responses the client reported during the last operation, for their receipts.
    struct RespostaGuardada {
        RespostaTef resposta;
        bool impressa = false;
    };
    QList<RespostaGuardada> m_respostas;
};

} // namespace orvex
