#pragma once

// The boundary between the terminal and a TEF card client. The terminal
// drives a client through ClienteTef; the client reports through EventosTef.
// A client is loaded from a shared library that exports one C function,
// `orvex_tef_cliente` (see TefFabrica), so a real card client can be plugged
// in without rebuilding the terminal. Header only: a plug-in needs nothing else.
#include <QByteArray>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

// Raised whenever a type of this header changes shape; a plug-in built
// against another version is refused.
inline constexpr int versaoInterfaceTef = 2;

// The operation a response answers (the header of the client's messages).
enum class OperacaoTef {
    Pagamento,      // "CRT"
    Cancelamento,   // "CNC"
    Administrativa, // "ADM"
    Pendencia,      // a pending transaction found by the client
};

// Who a message of the client is for.
enum class DestinoMensagem { Todos = 0, Operador = 1, Cliente = 2 };

// The settings a client starts with (the terminal's `paygo_*` row).
struct ConfigTef {
    QString codEmpresa, codFilial, codTerminal;
    QString enderecoServidor; // "host:port" of the client's host
    QString operador;
    QString portaPinPad;
    bool comprovanteReduzido = false;
    int qrcode = 1;            // 1 automatic, 2 PIN pad, 3 screen, 4 not supported
    QString arquivoLog;        // the client's own log file
    int tempoLimiteMs = 120000; // an operation unanswered this long fails
    // Identification of the automation and of the establishment.
    QString softwareHouse, cnpjSoftwareHouse, aplicacao, versao;
    QString razaoSocial, cnpj;
};

// The serial set-up of the PIN pad the client reaches (the terminal's
// `PINPAD_*` row), with the PIN pad's own log.
struct ConfigPinPad {
    QString porta;               // PINPAD_Porta, e.g. "COM3" or "/dev/ttyUSB0"
    int baud = 0;                // PINPAD_Baud; 0 the PIN pad's default
    int bitsDados = 0;           // PINPAD_DataBits; 0 the default (8)
    int paridade = 0;            // PINPAD_Paridade: 0 none, 1 odd, 2 even, 3 mark, 4 space
    int bitsParada = 0;          // PINPAD_Stop_bits: 0 one, 1 one and a half, 2 two
    bool fluxoHardware = false;  // PINPAD_HardFlow
    bool fluxoSoftware = false;  // PINPAD_SoftFlow
    int handShake = 0;           // PINPAD_HandShake: 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 DTR/DSR
    QString arquivoLog;          // "tef/logPinPad.Text" in the working folder
    int nivelLog = 4;
    bool centralizaMensagens = true, quebraMensagens = true;
};

// What the PIN pad's display can show: images of `tamanho` pixels when
// graphic, short texts only otherwise.
struct VisorPinPad {
    bool grafico = false;
    QSize tamanho;
};

// The kinds of image a PIN pad keeps as media.
enum class TipoMidia { Png, Jpg, Gif };

// A payment request.
struct PedidoTef {
    QString controle;        // the control number
    qint64 centavos = 0;     // the amount, in cents
    QString documento;       // fiscal reference (code 40), e.g. "NFCe-123"
    QString autorizador;     // authoriser name (code 53), when set
    int modalidade = 0;      // 1 card, 2 cash, 3 cheque, 4 virtual wallet
    int tipoCartao = 0;      // 1 credit, 2 debit, 3 voucher, 4 fleet, 5 private label, 6 other
    int financiamento = 0;   // 1 cash, 2 issuer instalments, 3 merchant instalments, 4 post-dated, 5 issuer credit
};

// A cancellation request: the approved transaction to undo.
struct CancelamentoTef {
    QString nsu, autorizacao, rede;
    qint64 centavos = 0;
    QDate data;
};

// A field the client asks the operator to fill in.
struct CampoTef {
    QString titulo;
    int tamanhoMinimo = 0;
    int tamanhoMaximo = 0;
    QString valorInicial;
    bool oculto = false;    // typed as "*"
    QString mascara;        // capture mask ("@" a character), empty for none
    int tipoEntrada = 4;    // 0 read-only, 2 numeric, 3 alphabetic, 4 alphanumeric
    int tipoValidacao = 0;  // 9 and 10: answered with the operator's name
};

// What the client answers at the end of an operation.
struct RespostaTef {
    OperacaoTef operacao = OperacaoTef::Pagamento;
    bool sucesso = false;   // the operation went through (a payment: approved)
    QString textoOperador;  // the result for the operator; the rejection text on failure
    QString nsu, rede, autorizacao, bandeira; // bandeira: the standard brand code ("VISA", "ELO", ...)
    QString finalizacao;    // what identifies the transaction to confirm or undo it
    QString documento;
    QString tipoPagamento;  // response item 42
    QString reqnum;         // response item 50
    qint64 centavos = 0;
    QDateTime quando;       // local transaction time
    int parcelas = 0;
    QString financiamento;
    bool credito = false;
    bool precisaConfirmacao = false;
    QString viaCliente;        // first copy
    QString viaEstabelecimento; // second copy
};

// The events of a client (each one the terminal's handler of the same job).
// Questions are answered by return; they may open modal dialogs, which keep
// the interface alive while the client waits.
class EventosTef
{
public:
    virtual ~EventosTef() = default;
    virtual void gravaLog(const QString &linha) = 0;                                  // QuandoGravarLog
    virtual void exibeMensagem(const QString &texto, DestinoMensagem destino, int ms) = 0; // QuandoExibirMensagem
    // QuandoEsperarOperacao: false when the operator has cancelled (the client then aborts).
    virtual bool esperaOperacao(const QString &operacao) = 0;
    // QuandoPerguntarMenu: the chosen index, -1 when left.
    virtual int perguntaMenu(const QString &titulo, const QStringList &opcoes) = 0;
    // QuandoPerguntarCampo: the answer, nothing when cancelled.
    virtual std::optional<QString> perguntaCampo(const CampoTef &campo) = 0;
    virtual void exibeQRCode(const QString &dados) = 0;                              // QuandoExibirQRCode
    virtual void finalizaOperacao(const RespostaTef &resposta) = 0;                  // QuandoFinalizarOperacao
    virtual void finalizaTransacao(const RespostaTef &resposta) = 0;                 // QuandoFinalizarTransacao
    // QuandoDetectarTransacaoPendente: true confirms the transaction, false undoes it.
    virtual bool transacaoPendente(const RespostaTef &resposta, const QString &erro) = 0;
};

// A TEF card client. Operations are asynchronous: each returns at once and
// ends with finalizaOperacao (and finalizaTransacao for cancellations and
// administrative operations); one operation runs at a time.
class ClienteTef
{
public:
    virtual ~ClienteTef() = default;
    virtual void defineEventos(EventosTef *eventos) = 0;
    // Reaches the client's host; the pending transactions it holds are reported
    // (transacaoPendente) and settled before this returns.
    virtual bool inicializa(const ConfigTef &config, QString *erro) = 0;
    virtual bool inicializado() const = 0;
    virtual void finaliza() = 0;

    virtual void paga(const PedidoTef &pedido) = 0;
    virtual void cancela(const CancelamentoTef &cancelamento) = 0;
    virtual void administrativo() = 0;
    // The operation in course ends as cancelled by the operator.
    virtual void aborta() = 0;
    // Settles an approved transaction: confirmed (charged) or undone.
    virtual void confirma(const RespostaTef &transacao) = 0;
    virtual void desfaz(const RespostaTef &transacao) = 0;

    // The PIN pad (ABECS, on its serial port), reached through the client
    // with its own settings (`tef`, where its host is) while the client is
    // not initialised for payments. Each call answers before it returns
    // (the interface kept alive meanwhile); false, with the reason, when the
    // PIN pad did not take it. A client without a PIN pad keeps these.
    virtual bool ligaPinPad(const ConfigTef &tef, const ConfigPinPad &pinpad, QString *erro)
    {
        Q_UNUSED(tef);
        Q_UNUSED(pinpad);
        if (erro)
            *erro = QStringLiteral("O cliente TEF não controla o PIN pad.");
        return false;
    }
    virtual bool pinPadLigado() const { return false; }
    virtual void desligaPinPad() {}
    // Known once it is on.
    virtual VisorPinPad visorPinPad() const { return {}; }
    // The names of the media the PIN pad keeps; nothing when it did not answer.
    virtual std::optional<QStringList> midiasPinPad(QString *erro)
    {
        Q_UNUSED(erro);
        return std::nullopt;
    }
    // An image (the bytes of its file) kept under `nome`, replacing one of the same name.
    virtual bool carregaMidiaPinPad(const QString &nome, TipoMidia tipo, const QByteArray &bytes, QString *erro)
    {
        Q_UNUSED(nome);
        Q_UNUSED(tipo);
        Q_UNUSED(bytes);
        Q_UNUSED(erro);
        return false;
    }
    virtual bool exibeMidiaPinPad(const QString &nome, QString *erro)
    {
        Q_UNUSED(nome);
        Q_UNUSED(erro);
        return false;
    }
    // A text, centred and wrapped as the PIN pad was set up.
    virtual bool mensagemPinPad(const QString &texto, QString *erro)
    {
        Q_UNUSED(texto);
        Q_UNUSED(erro);
        return false;
    }
};

} // namespace orvex

extern "C" {
// The one entry point of a plug-in: a new client (the caller deletes it), or
// null when `versao` is not versaoInterfaceTef.
using FuncaoClienteTef = orvex::ClienteTef *(*)(int versao);
}
