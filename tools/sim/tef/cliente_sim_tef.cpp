// The terminal's side of the TEF stand-in, built as a plug-in
// (liborvex-tef-sim.so): the ClienteTef of the boundary over the stand-in's
// line-by-line JSON wire. It also shows how a real client is plugged in.
#include "protocolo_tef.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QTcpSocket>
#include <QTimer>

namespace orvex::sim {

namespace {

// Implements ClienteTef over a QTcpSocket, writing one JSON object per line. Host events go into
// m_fila and are handled in order by processa and trata, which call back into EventosTef. An
// operation begins in comeca and ends only in termina. termina is reached through the host's
// "fim", the timeout, a lost connection, an abort or the not-initialised check. Blocking calls
// spin local QEventLoops that the readyRead handler quits through stored pointers.
class ClienteSimTef final : public QObject, public ClienteTef
{
public:
    ClienteSimTef()
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            m_buffer += m_socket.readAll();
            // le_linhas removes only the complete lines; a partial line stays in m_buffer for the
            // next readyRead.
            for (const QJsonObject &msg : le_linhas(m_buffer)) {
                // Acknowledgements end a wait at once, even inside a question.
                if (msg.value(QStringLiteral("ev")).toString() == u"ok") {
                    // Several confirmations may wait together; the loop quits only when the last
                    // outstanding "ok" arrives.
                    if (m_esperaAck > 0 && --m_esperaAck == 0 && m_lacoAck)
                        m_lacoAck->quit();
                    continue;
                }
                // PIN pad answers skip the queue, because pedePinPad may be waiting while trata is
                // blocked in a dialog further up the stack.
                if (msg.value(QStringLiteral("ev")).toString() == u"pinpad") {
                    m_respostaPinPad = msg;
                    if (m_lacoPinPad)
                        m_lacoPinPad->quit();
                    continue;
                }
                m_fila << msg;
            }
            // When this readyRead runs inside a dialog opened by trata, processa returns at once
            // and the outer loop handles the new lines.
            processa();
        });
        // Losing the host clears the initialised state, and any operation in progress fails at
        // once.
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
            m_inicializado = false;
            if (m_emCurso)
                termina(falha(QStringLiteral("Conexão com o TEF perdida")));
        });
        // Host response timeout. It is restarted after each operator answer and stopped while a
        // menu or field is open.
        m_limite.setSingleShot(true);
        connect(&m_limite, &QTimer::timeout, this, [this] {
            if (m_emCurso)
                termina(falha(QStringLiteral("Tempo de espera esgotado")));
        });
        m_tique.setInterval(250);
        // Every 250 ms the terminal is asked whether it still wants the operation; false aborts
        // it.
        connect(&m_tique, &QTimer::timeout, this, [this] {
            if (m_emCurso && m_eventos && !m_eventos->esperaOperacao(nomeOperacao()))
                aborta();
        });
    }

    void defineEventos(EventosTef *eventos) override { m_eventos = eventos; }

    bool inicializa(const ConfigTef &config, QString *erro) override
    {
        m_config = config;
        // Any earlier connection is dropped, and the flags and buffers are cleared, so lines from
        // it are not handled as replies to this start.
        if (m_socket.state() != QAbstractSocket::UnconnectedState) {
            m_socket.abort();
        }
        m_iniciou = false;
        m_buffer.clear();
        m_fila.clear();
        conecta();
        // The socket is still connecting here; the line waits in its write buffer and goes out
        // once connected.
        envia({{QStringLiteral("op"), QStringLiteral("inicia")},
               {QStringLiteral("empresa"), config.codEmpresa},
               {QStringLiteral("terminal"), config.codTerminal}});
        // The interface stays alive while the host is reached.
        QEventLoop laco;
        QTimer limite;
        limite.setSingleShot(true);
        connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
        connect(&m_socket, &QTcpSocket::errorOccurred, &laco, &QEventLoop::quit);
        // trata calls this on "iniciado" to end the wait. It is cleared afterwards because it
        // refers to the local loop.
        m_sinalInicio = [&laco] { laco.quit(); };
        // The wait is capped: a tempoLimiteMs of 60000 still waits at most 15000 ms. A socket
        // error ends it sooner.
        limite.start(std::min(config.tempoLimiteMs, 15000));
        if (!m_iniciou)
            laco.exec();
        m_sinalInicio = {};
        // Success comes only from an "iniciado" event; merely connecting is not enough.
        m_inicializado = m_iniciou;
        if (!m_inicializado && erro)
            *erro = QStringLiteral("O servidor TEF não respondeu em %1 (%2)").arg(config.enderecoServidor, m_socket.errorString());
        return m_inicializado;
    }

    // Both the handshake flag and a live connection are needed, so a dropped host reads as not
    // initialised.
    bool inicializado() const override { return m_inicializado && m_socket.state() == QAbstractSocket::ConnectedState; }

    void finaliza() override
    {
        // Flushed first, so lines already written leave before the disconnect.
        m_socket.flush();
        m_socket.disconnectFromHost();
        m_inicializado = false;
    }

    void paga(const PedidoTef &p) override
    {
        // comeca runs before the request is sent, so the timers are already running and a
        // not-initialised client still fails through the events.
        comeca(OperacaoTef::Pagamento);
        envia({{QStringLiteral("op"), QStringLiteral("paga")},
               {QStringLiteral("controle"), p.controle},
               {QStringLiteral("centavos"), p.centavos},
               {QStringLiteral("documento"), p.documento},
               {QStringLiteral("autorizador"), p.autorizador},
               {QStringLiteral("modalidade"), p.modalidade},
               {QStringLiteral("tipoCartao"), p.tipoCartao},
               {QStringLiteral("financiamento"), p.financiamento}});
    }

    void cancela(const CancelamentoTef &c) override
    {
        comeca(OperacaoTef::Cancelamento);
        envia({{QStringLiteral("op"), QStringLiteral("cancela")},
               {QStringLiteral("nsu"), c.nsu},
               {QStringLiteral("autorizacao"), c.autorizacao},
               {QStringLiteral("rede"), c.rede},
               {QStringLiteral("centavos"), c.centavos},
               {QStringLiteral("data"), c.data.toString(Qt::ISODate)}});
    }

    void administrativo() override
    {
        comeca(OperacaoTef::Administrativa);
        envia({{QStringLiteral("op"), QStringLiteral("administrativo")}});
    }

    void aborta() override
    {
        if (!m_emCurso)
            return;
        // The host is told to stop, and the operation ends at once without waiting for it. Later
        // lines for the operation are dropped in trata.
        envia({{QStringLiteral("op"), QStringLiteral("aborta")}});
        termina(falha(QStringLiteral("OPERACAO CANCELADA PELO OPERADOR")));
    }

    void confirma(const RespostaTef &t) override { liquida(QStringLiteral("confirma"), t); }
    void desfaz(const RespostaTef &t) override { liquida(QStringLiteral("desfaz"), t); }

    // The PIN pad: each request is answered by the stand-in, which keeps its state.
    bool ligaPinPad(const ConfigTef &tef, const ConfigPinPad &p, QString *erro) override
    {
        // The settings are stored so conecta can reach the host even when inicializa was never
        // called.
        m_config = tef;
        m_pinpadLigado = false;
        const auto r = pedePinPad({{QStringLiteral("acao"), QStringLiteral("liga")},
                                   {QStringLiteral("porta"), p.porta},
                                   {QStringLiteral("baud"), p.baud},
                                   {QStringLiteral("bitsDados"), p.bitsDados},
                                   {QStringLiteral("paridade"), p.paridade},
                                   {QStringLiteral("bitsParada"), p.bitsParada},
                                   {QStringLiteral("fluxoHardware"), p.fluxoHardware},
                                   {QStringLiteral("fluxoSoftware"), p.fluxoSoftware},
                                   {QStringLiteral("handShake"), p.handShake},
                                   {QStringLiteral("arquivoLog"), p.arquivoLog},
                                   {QStringLiteral("nivelLog"), p.nivelLog},
                                   {QStringLiteral("centraliza"), p.centralizaMensagens},
                                   {QStringLiteral("quebra"), p.quebraMensagens}},
                                  erro);
        if (!r)
            return false;
        // Missing fields in the answer read as false and 0, giving an empty display size.
        m_visor.grafico = r->value(QStringLiteral("grafico")).toBool();
        m_visor.tamanho = QSize(r->value(QStringLiteral("largura")).toInt(), r->value(QStringLiteral("altura")).toInt());
        m_pinpadLigado = true;
        return true;
    }
    bool pinPadLigado() const override { return m_pinpadLigado; }
    void desligaPinPad() override
    {
        if (m_pinpadLigado)
            pedePinPad({{QStringLiteral("acao"), QStringLiteral("desliga")}}, nullptr);
        m_pinpadLigado = false;
    }
    VisorPinPad visorPinPad() const override { return m_visor; }
    std::optional<QStringList> midiasPinPad(QString *erro) override
    {
        const auto r = pedePinPad({{QStringLiteral("acao"), QStringLiteral("midias")}}, erro);
        if (!r)
            return std::nullopt;
        QStringList nomes;
        // A non-string entry becomes an empty name.
        for (const QJsonValue &v : r->value(QStringLiteral("midias")).toArray())
            nomes << v.toString();
        return nomes;
    }
    bool carregaMidiaPinPad(const QString &nome, TipoMidia tipo, const QByteArray &bytes, QString *erro) override
    {
        // int(tipo) indexes this table, so only the values 0 to 2 have a name. The bytes travel as
        // base64 inside the JSON string.
        static const char *const tipos[] = {"PNG", "JPG", "GIF"};
        return pedePinPad({{QStringLiteral("acao"), QStringLiteral("carrega")},
                           {QStringLiteral("nome"), nome},
                           {QStringLiteral("tipo"), QLatin1String(tipos[int(tipo)])},
                           {QStringLiteral("dados"), QString::fromLatin1(bytes.toBase64())}},
                          erro)
            .has_value();
    }
    bool exibeMidiaPinPad(const QString &nome, QString *erro) override
    {
        return pedePinPad({{QStringLiteral("acao"), QStringLiteral("exibe")}, {QStringLiteral("nome"), nome}}, erro).has_value();
    }
    bool mensagemPinPad(const QString &texto, QString *erro) override
    {
        return pedePinPad({{QStringLiteral("acao"), QStringLiteral("mensagem")}, {QStringLiteral("texto"), texto}}, erro)
            .has_value();
    }

private:
    // One request to the PIN pad and its answer; the connection to the host
    // is made when missing (the client need not be initialised).
    std::optional<QJsonObject> pedePinPad(QJsonObject pedido, QString *erro)
    {
        const auto falha = [erro](const QString &motivo) -> std::optional<QJsonObject> {
            if (erro)
                *erro = motivo;
            return std::nullopt;
        };
        // The request may be written while the socket is still connecting; it waits in the write
        // buffer.
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            conecta();
        pedido.insert(QStringLiteral("op"), QStringLiteral("pinpad"));
        // Cleared so that an empty object after the wait means no answer arrived.
        m_respostaPinPad = {};
        envia(pedido);
        QEventLoop laco;
        // The wait lasts at most 5 s. The readyRead handler ends it early on an answer, and a
        // socket error ends it too.
        QTimer::singleShot(5000, &laco, &QEventLoop::quit);
        connect(&m_socket, &QTcpSocket::errorOccurred, &laco, &QEventLoop::quit);
        m_lacoPinPad = &laco;
        laco.exec();
        m_lacoPinPad = nullptr;
        if (m_respostaPinPad.isEmpty())
            return falha(QStringLiteral("O PIN pad não respondeu (%1)").arg(m_socket.errorString()));
        // The host reports a refused request with "ok" false and the reason in "erro".
        if (!m_respostaPinPad.value(QStringLiteral("ok")).toBool())
            return falha(m_respostaPinPad.value(QStringLiteral("erro")).toString());
        return m_respostaPinPad;
    }

    // The host acknowledges a confirmation or an undo; the terminal goes on
    // only once it did (or after a short wait), its interface alive meanwhile.
    void liquida(const QString &op, const RespostaTef &t)
    {
        envia({{QStringLiteral("op"), op}, {QStringLiteral("nsu"), t.nsu}, {QStringLiteral("finalizacao"), t.finalizacao}});
        // The readyRead handler counts this down on each "ok" and quits the loop at zero.
        ++m_esperaAck;
        QEventLoop laco;
        QTimer::singleShot(3000, &laco, &QEventLoop::quit);
        connect(&m_socket, &QTcpSocket::disconnected, &laco, &QEventLoop::quit);
        m_lacoAck = &laco;
        // The wait happens only while connected; otherwise the terminal goes on at once.
        if (m_esperaAck > 0 && m_socket.state() == QAbstractSocket::ConnectedState)
            laco.exec();
        m_lacoAck = nullptr;
        // Reset, so a late "ok" from this exchange does not count toward the next one.
        m_esperaAck = 0;
    }

    // The host at "host:port" of the settings (127.0.0.1 and 19070 when left out).
    void conecta()
    {
        const QString &endereco = m_config.enderecoServidor;
        const qsizetype doisPontos = endereco.lastIndexOf(u':');
        const QString host = doisPontos > 0 ? endereco.left(doisPontos) : endereco;
        m_socket.connectToHost(host.isEmpty() ? QStringLiteral("127.0.0.1") : host,
                               doisPontos > 0 ? endereco.mid(doisPontos + 1).toUShort() : 19070);
    }

    void envia(const QJsonObject &o) { m_socket.write(linha_json(o)); }

    void comeca(OperacaoTef op)
    {
        m_operacao = op;
        m_emCurso = true;
        // The timeout starts with the operation; trata stops it only while the operator answers a
        // question.
        m_limite.start(m_config.tempoLimiteMs);
        m_tique.start();
        // The failure comes through EventosTef like any other end, never as a return value of paga
        // or cancela.
        if (!inicializado()) // ends at once, after the caller has returned
            QTimer::singleShot(0, this, [this] {
                if (m_emCurso)
                    termina(falha(QStringLiteral("TEF não inicializado")));
            });
    }

    QString nomeOperacao() const
    {
        // This is the name esperaOperacao is asked about. Payments and anything unlisted are
        // "Venda".
        switch (m_operacao) {
        case OperacaoTef::Cancelamento:
            return QStringLiteral("Cancelamento");
        case OperacaoTef::Administrativa:
            return QStringLiteral("Administrativa");
        default:
            return QStringLiteral("Venda");
        }
    }

    RespostaTef falha(const QString &texto) const
    {
        // Only the operation and the operator text are set; every other field keeps RespostaTef's
        // defaults.
        RespostaTef r;
        r.operacao = m_operacao;
        r.textoOperador = texto;
        return r;
    }

    void termina(RespostaTef r)
    {
        // The timers stop first, so no timeout or abort check fires after the operation has ended.
        m_emCurso = false;
        m_limite.stop();
        m_tique.stop();
        r.operacao = m_operacao;
        if (!m_eventos)
            return;
        m_eventos->finalizaOperacao(r);
        // Cancellations and administrative operations close their transaction here. Payments close
        // theirs through the host's "transacao" event.
        if (r.operacao == OperacaoTef::Cancelamento || r.operacao == OperacaoTef::Administrativa)
            m_eventos->finalizaTransacao(r);
    }

    // Questions open dialogs that run their own event loop: lines arriving
    // meanwhile wait in the buffer and are handled in order afterwards.
    void processa()
    {
        // Guards against re-entry. A dialog opened by trata runs a nested loop, new lines land in
        // m_fila, and this same while loop handles them afterwards.
        if (m_tratando)
            return;
        m_tratando = true;
        while (!m_fila.isEmpty())
            trata(m_fila.takeFirst());
        m_tratando = false;
    }

    void trata(const QJsonObject &msg)
    {
        const QString ev = msg.value(QStringLiteral("ev")).toString();
        if (ev == u"iniciado") {
            m_iniciou = true;
            if (m_sinalInicio)
                m_sinalInicio();
        } else if (ev == u"pendente") {
            const RespostaTef r = resposta_json(msg.value(QStringLiteral("resposta")).toObject());
            const bool confirmar = m_eventos && m_eventos->transacaoPendente(r, r.textoOperador);
            // confirma and desfaz each wait up to 3 s for the host's "ok" before the next queued
            // line is handled.
            confirmar ? confirma(r) : desfaz(r);
        } else if (!m_emCurso || !m_eventos) {
            return; // what an aborted or timed-out operation still receives
        } else if (ev == u"mensagem") {
            m_eventos->exibeMensagem(msg.value(QStringLiteral("texto")).toString(),
                                     DestinoMensagem(msg.value(QStringLiteral("destino")).toInt()),
                                     msg.value(QStringLiteral("ms")).toInt());
        } else if (ev == u"qrcode") {
            m_eventos->exibeQRCode(msg.value(QStringLiteral("dados")).toString());
        } else if (ev == u"menu") {
            QStringList opcoes;
            for (const QJsonValue &v : msg.value(QStringLiteral("opcoes")).toArray())
                opcoes << v.toString();
            m_limite.stop(); // the operator's time is not the host's
            const int i = m_eventos->perguntaMenu(msg.value(QStringLiteral("titulo")).toString(), opcoes);
            // An index outside the options, such as -1 from a closed dialog, is sent as a
            // cancellation.
            responde(i >= 0 && i < opcoes.size() ? std::optional(opcoes.at(i)) : std::nullopt);
        } else if (ev == u"campo") {
            m_limite.stop();
            responde(m_eventos->perguntaCampo(campo_json(msg)));
        } else if (ev == u"transacao") {
            m_eventos->finalizaTransacao(resposta_json(msg.value(QStringLiteral("resposta")).toObject()));
        } else if (ev == u"fim") {
            termina(resposta_json(msg.value(QStringLiteral("resposta")).toObject()));
        }
    }

    void responde(const std::optional<QString> &valor)
    {
        // The operation may have ended during the dialog, for example through the abort check; the
        // answer is then dropped.
        if (!m_emCurso)
            return;
        // The timeout restarts, now for the host's next step.
        m_limite.start(m_config.tempoLimiteMs);
        envia({{QStringLiteral("op"), QStringLiteral("resposta")},
               {QStringLiteral("cancelado"), !valor.has_value()},
               {QStringLiteral("valor"), valor.value_or(QString())}});
    }

    QTcpSocket m_socket;
    EventosTef *m_eventos = nullptr;
    ConfigTef m_config;
    QByteArray m_buffer;
    QList<QJsonObject> m_fila; // lines read, to be handled in order
    // Number of confirmations or undos still awaiting the host's "ok".
    int m_esperaAck = 0;
    // Set only while liquida waits; the readyRead handler quits the loop through it.
    QEventLoop *m_lacoAck = nullptr;
    QTimer m_limite, m_tique;
    OperacaoTef m_operacao = OperacaoTef::Pagamento;
    // m_iniciou records the host's "iniciado"; m_inicializado is the result inicializa returned,
    // and a disconnect clears it.
    bool m_inicializado = false, m_iniciou = false, m_emCurso = false, m_tratando = false;
    bool m_pinpadLigado = false;
    VisorPinPad m_visor;
    QJsonObject m_respostaPinPad;
    // Set only while pedePinPad waits, for the readyRead handler to end the wait.
    QEventLoop *m_lacoPinPad = nullptr;
    std::function<void()> m_sinalInicio;
};

} // namespace

} // namespace orvex::sim

// A client is created only when the requested interface version matches this build's; otherwise
// the result is null.
extern "C" Q_DECL_EXPORT orvex::ClienteTef *orvex_tef_cliente(int versao)
{
    return versao == orvex::versaoInterfaceTef ? new orvex::sim::ClienteSimTef : nullptr;
}
