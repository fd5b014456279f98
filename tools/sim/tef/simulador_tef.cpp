#include "simulador_tef.h"

#include "protocolo_tef.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvex::sim {

// Per-socket state, deleted by the socket's disconnected handler; the payment fields below are
// reset by each "paga".
struct SimuladorTef::Conexao {
    QTcpSocket *socket = nullptr;
    QByteArray buffer;
    // The payment in course: its request, its step and how far it went.
    bool emCurso = false;
    QJsonObject pedido, passo;
    // Index of the next entry in the step's "interacoes"; it survives between calls, so avanca
    // resumes after the answered question.
    qsizetype interacao = 0;
    // Set only after a menu or field was sent; trata ignores any "resposta" while it is false.
    bool esperaResposta = false;
    // Operator answers in arrival order, copied into the transaction when the payment is approved.
    QStringList respostas;
};

namespace {

// The remainder is padded to two digits: 12345 gives "123,45" and 5 gives "0,05".
QString valorTexto(qint64 centavos)
{
    return QStringLiteral("%1,%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

QString comprovante(const QString &via, const QString &rede, const QString &bandeira, const QString &nsu,
                    const QString &autorizacao, qint64 centavos, const QString &operacao)
{
    // Five receipt lines: network, operation with brand, NSU with authorization, value in reais,
    // and the copy label last.
    return QStringList{QStringLiteral("         %1").arg(rede), QStringLiteral("  %1 - %2").arg(operacao, bandeira),
                       QStringLiteral("NSU: %1  AUT: %2").arg(nsu, autorizacao),
                       QStringLiteral("VALOR: R$ %1").arg(valorTexto(centavos)), QStringLiteral("    %1").arg(via)}
        .join(u'\n');
}

} // namespace

SimuladorTef::SimuladorTef(QObject *parent)
    : QObject(parent)
    , m_servidor(new QTcpServer(this))
{
    connect(m_servidor, &QTcpServer::newConnection, this, &SimuladorTef::novaConexao);
}

SimuladorTef::~SimuladorTef() = default;

// On failure erro is filled only when a pointer was given; with porta 0 QTcpServer picks a free
// port, which porta() then reports.
bool SimuladorTef::inicia(const QHostAddress &endereco, quint16 porta, QString *erro)
{
    if (m_servidor->listen(endereco, porta))
        return true;
    if (erro)
        *erro = m_servidor->errorString();
    return false;
}

quint16 SimuladorTef::porta() const
{
    return m_servidor->serverPort();
}

// Appends rather than replaces: new steps queue behind the ones still unused. PIN pad fields keep
// their current value when a key is absent, because toBool and toInt receive that value as their
// default.
void SimuladorTef::acrescentaRoteiro(const QJsonObject &roteiro)
{
    // A missing or non-array key yields an empty array, so nothing is added; a non-object element
    // becomes an empty step, which later means all defaults.
    const auto poe = [&roteiro](const char *chave, std::deque<QJsonObject> &fila) {
        for (const QJsonValue &v : roteiro.value(QLatin1String(chave)).toArray())
            fila.push_back(v.toObject());
    };
    poe("pagamentos", m_pagamentos);
    poe("cancelamentos", m_cancelamentos);
    poe("administrativos", m_administrativos);
    const QJsonObject p = roteiro.value(QStringLiteral("pinpad")).toObject();
    m_pinpad.presente = p.value(QStringLiteral("presente")).toBool(m_pinpad.presente);
    m_pinpad.grafico = p.value(QStringLiteral("grafico")).toBool(m_pinpad.grafico);
    m_pinpad.largura = p.value(QStringLiteral("largura")).toInt(m_pinpad.largura);
    m_pinpad.altura = p.value(QStringLiteral("altura")).toInt(m_pinpad.altura);
}

QJsonObject SimuladorTef::pinpad() const
{
    // Media bytes go out as base64 so the JSON snapshot can carry them.
    QJsonArray midias;
    for (const auto &[nome, midia] : m_pinpad.midias)
        midias << QJsonObject{{QStringLiteral("nome"), nome},
                              {QStringLiteral("tipo"), midia.first},
                              {QStringLiteral("dados"), QString::fromLatin1(midia.second.toBase64())}};
    return {{QStringLiteral("presente"), m_pinpad.presente},
            {QStringLiteral("grafico"), m_pinpad.grafico},
            {QStringLiteral("largura"), m_pinpad.largura},
            {QStringLiteral("altura"), m_pinpad.altura},
            {QStringLiteral("ligado"), m_pinpad.ligado},
            {QStringLiteral("serial"), m_pinpad.serial},
            {QStringLiteral("midias"), midias},
            {QStringLiteral("exibindo"), m_pinpad.exibindo},
            {QStringLiteral("mensagem"), m_pinpad.mensagem},
            {QStringLiteral("acoes"), QJsonArray::fromStringList(m_pinpad.acoes)}};
}

QJsonArray SimuladorTef::transacoes() const
{
    QJsonArray lista;
    for (const Transacao &t : m_transacoes)
        lista << QJsonObject{{QStringLiteral("nsu"), t.nsu},
                             {QStringLiteral("documento"), t.documento},
                             {QStringLiteral("centavos"), t.centavos},
                             {QStringLiteral("situacao"), t.situacao},
                             {QStringLiteral("respostas"), QJsonArray::fromStringList(t.respostas)}};
    return lista;
}

// An empty queue yields an empty object, which callers read as defaults: a payment approves, a
// cancellation goes on to its checks, an administrative operation succeeds.
QJsonObject SimuladorTef::proximo(std::deque<QJsonObject> &fila)
{
    if (fila.empty())
        return {};
    QJsonObject passo = fila.front();
    fila.pop_front();
    return passo;
}

// Linear search by NSU; the pointer is used at once by callers, before m_transacoes can grow
// again.
SimuladorTef::Transacao *SimuladorTef::transacao(const QString &nsu)
{
    for (Transacao &t : m_transacoes)
        if (t.nsu == nsu)
            return &t;
    return nullptr;
}

// Builds a full credit response for a stored transaction: one installment, "A vista", payment type
// "1" and reqnum equal to the NSU. NSU 000007 gives finalizacao "FIN-000007". Confirmation is
// requested and receipts are added only when sucesso is true.
QJsonObject SimuladorTef::respostaDe(const Transacao &t, bool sucesso, const QString &texto) const
{
    RespostaTef r;
    r.sucesso = sucesso;
    r.textoOperador = texto;
    r.nsu = t.nsu;
    r.rede = t.rede;
    r.bandeira = t.bandeira;
    r.autorizacao = t.autorizacao;
    r.finalizacao = QStringLiteral("FIN-") + t.nsu;
    r.documento = t.documento;
    r.centavos = t.centavos;
    r.quando = QDateTime::currentDateTime();
    r.parcelas = 1;
    r.financiamento = QStringLiteral("A vista");
    r.credito = true;
    r.tipoPagamento = QStringLiteral("1");
    r.reqnum = t.nsu;
    r.precisaConfirmacao = sucesso;
    if (sucesso) {
        r.viaEstabelecimento = comprovante(QStringLiteral("VIA ESTABELECIMENTO"), t.rede, t.bandeira, t.nsu,
                                           t.autorizacao, t.centavos, QStringLiteral("CREDITO"));
        r.viaCliente = comprovante(QStringLiteral("VIA CLIENTE"), t.rede, t.bandeira, t.nsu, t.autorizacao, t.centavos,
                                   QStringLiteral("CREDITO"));
    }
    return json_resposta(r);
}

void SimuladorTef::novaConexao()
{
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QTcpSocket *socket = m_servidor->nextPendingConnection()) {
        auto *c = new Conexao;
        c->socket = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { recebe(c); });
        // The socket and its Conexao end together here; the readyRead lambda uses c only while the
        // socket lives.
        connect(socket, &QTcpSocket::disconnected, this, [socket, c] {
            socket->deleteLater();
            delete c;
        });
    }
}

void SimuladorTef::recebe(Conexao *c)
{
    // Appending before parsing keeps a partial line in the buffer until the rest arrives, since
    // le_linhas takes out only whole lines.
    c->buffer += c->socket->readAll();
    for (const QJsonObject &msg : le_linhas(c->buffer))
        trata(c, msg);
}

void SimuladorTef::trata(Conexao *c, const QJsonObject &msg)
{
    const QString op = msg.value(QStringLiteral("op")).toString();
    // Answers go only to the socket that sent the message.
    const auto envia = [c](const QJsonObject &o) { c->socket->write(linha_json(o)); };
    if (op == u"roteiro") {
        // The control message itself is the script; its "op" key is simply not among the keys
        // read.
        acrescentaRoteiro(msg);
        envia({{QStringLiteral("ev"), QStringLiteral("ok")}});
    } else if (op == u"estado") {
        envia({{QStringLiteral("ev"), QStringLiteral("estado")},
               {QStringLiteral("transacoes"), transacoes()},
               {QStringLiteral("pinpad"), pinpad()}});
    } else if (op == u"pinpad") {
        QJsonObject r = trataPinPad(msg);
        r.insert(QStringLiteral("ev"), QStringLiteral("pinpad"));
        envia(r);
    } else if (op == u"inicia") {
        // Every transaction still awaiting confirmation is reported once per start.
        for (const Transacao &t : std::as_const(m_transacoes))
            if (t.situacao == u"pendente") {
                // Marked with operacao "PND" so the client can confirm or undo it; situacao is
                // left untouched, so each later "inicia" reports it again.
                QJsonObject r = respostaDe(t, true, QStringLiteral("TRANSACAO PENDENTE"));
                r.insert(QStringLiteral("operacao"), QStringLiteral("PND"));
                envia({{QStringLiteral("ev"), QStringLiteral("pendente")}, {QStringLiteral("resposta"), r}});
            }
        envia({{QStringLiteral("ev"), QStringLiteral("iniciado")}});
    } else if (op == u"confirma" || op == u"desfaz") {
        // Only a pending transaction changes; an unknown NSU or one already settled still gets
        // "ok".
        if (Transacao *t = transacao(msg.value(QStringLiteral("nsu")).toString()); t && t->situacao == u"pendente")
            t->situacao = op == u"confirma" ? QStringLiteral("confirmada") : QStringLiteral("desfeita");
        envia({{QStringLiteral("ev"), QStringLiteral("ok")}});
    } else if (op == u"paga") {
        // A new "paga" replaces whatever payment was in course on this connection and takes the
        // next payment step.
        c->emCurso = true;
        c->pedido = msg;
        c->passo = proximo(m_pagamentos);
        c->interacao = 0;
        c->esperaResposta = false;
        c->respostas.clear();
        avanca(c);
    } else if (op == u"resposta" && c->emCurso && c->esperaResposta) {
        c->esperaResposta = false;
        // A cancel answer ends the payment with only the operator text set: no transaction is
        // stored and no NSU is used.
        if (msg.value(QStringLiteral("cancelado")).toBool()) {
            c->emCurso = false;
            RespostaTef r;
            r.textoOperador = QStringLiteral("OPERACAO CANCELADA");
            envia({{QStringLiteral("ev"), QStringLiteral("fim")}, {QStringLiteral("resposta"), json_resposta(r)}});
            return;
        }
        c->respostas << msg.value(QStringLiteral("valor")).toString();
        avanca(c);
    } else if (op == u"aborta") {
        // No event is sent and no transaction recorded; the step already taken from the queue is
        // not restored.
        c->emCurso = false;
    } else if (op == u"cancela") {
        cancela(c, msg);
    } else if (op == u"administrativo") {
        // An unrecognised op, or a "resposta" arriving when none is awaited, gets no answer at
        // all.
        administrativo(c);
    }
}

// The payment's interactions one by one; a question waits for its answer.
void SimuladorTef::avanca(Conexao *c)
{
    // Message and QR code entries are sent without stopping. Keys are tested in the order
    // mensagem, qrcode, menu, campo, so an entry with several keys uses only the first match, and
    // an entry with none is skipped.
    const QJsonArray interacoes = c->passo.value(QStringLiteral("interacoes")).toArray();
    while (c->interacao < interacoes.size()) {
        const QJsonObject i = interacoes.at(c->interacao++).toObject();
        if (i.contains(QStringLiteral("mensagem"))) {
            // destino and ms become 0 when the step omits them.
            c->socket->write(linha_json({{QStringLiteral("ev"), QStringLiteral("mensagem")},
                                         {QStringLiteral("texto"), i.value(QStringLiteral("mensagem"))},
                                         {QStringLiteral("destino"), i.value(QStringLiteral("destino")).toInt()},
                                         {QStringLiteral("ms"), i.value(QStringLiteral("ms")).toInt()}}));
        } else if (i.contains(QStringLiteral("qrcode"))) {
            c->socket->write(linha_json(
                {{QStringLiteral("ev"), QStringLiteral("qrcode")}, {QStringLiteral("dados"), i.value(QStringLiteral("qrcode"))}}));
        } else if (i.contains(QStringLiteral("menu"))) {
            // The menu or field object is forwarded as scripted, with only "ev" added.
            QJsonObject m = i.value(QStringLiteral("menu")).toObject();
            m.insert(QStringLiteral("ev"), QStringLiteral("menu"));
            c->socket->write(linha_json(m));
            c->esperaResposta = true;
            return;
        } else if (i.contains(QStringLiteral("campo"))) {
            QJsonObject m = i.value(QStringLiteral("campo")).toObject();
            m.insert(QStringLiteral("ev"), QStringLiteral("campo"));
            c->socket->write(linha_json(m));
            c->esperaResposta = true;
            return;
        }
    }
    // Reached only once every interaction was sent and none is waiting for an answer.
    terminaPagamento(c);
}

void SimuladorTef::terminaPagamento(Conexao *c)
{
    c->emCurso = false;
    // A missing resultado means "aprova"; any value other than "recusa" or "silencio" also
    // approves.
    const QString resultado = c->passo.value(QStringLiteral("resultado")).toString(QStringLiteral("aprova"));
    if (resultado == u"recusa") {
        // A refusal carries only the text and the amount: nothing is stored and the NSU counter
        // does not move.
        RespostaTef r;
        r.textoOperador = c->passo.value(QStringLiteral("texto")).toString(QStringLiteral("TRANSACAO NEGADA"));
        r.centavos = c->pedido.value(QStringLiteral("centavos")).toInteger();
        c->socket->write(linha_json({{QStringLiteral("ev"), QStringLiteral("fim")}, {QStringLiteral("resposta"), json_resposta(r)}}));
        return;
    }
    Transacao t;
    // Six digits, zero padded, from a counter shared by all connections: counter 7 gives "000007",
    // then the counter becomes 8.
    t.nsu = QStringLiteral("%1").arg(m_proximoNsu++, 6, 10, QLatin1Char('0'));
    t.documento = c->pedido.value(QStringLiteral("documento")).toString();
    t.centavos = c->pedido.value(QStringLiteral("centavos")).toInteger();
    t.rede = c->passo.value(QStringLiteral("rede")).toString(QStringLiteral("REDE"));
    t.bandeira = c->passo.value(QStringLiteral("bandeira")).toString(QStringLiteral("VISA"));
    // Without a scripted code the authorization is "A" plus the NSU, for example "A000007".
    t.autorizacao = c->passo.value(QStringLiteral("autorizacao")).toString(QStringLiteral("A") + t.nsu);
    t.situacao = QStringLiteral("pendente");
    t.respostas = c->respostas;
    m_transacoes << t;
    // The transaction stays stored as pendente with no "fim" sent; the next "inicia" reports it.
    if (resultado == u"silencio")
        return; // approved at the host, the answer never arrives
    c->socket->write(linha_json(
        {{QStringLiteral("ev"), QStringLiteral("fim")}, {QStringLiteral("resposta"), respostaDe(t, true, QStringLiteral("TRANSACAO APROVADA"))}}));
}

void SimuladorTef::cancela(Conexao *c, const QJsonObject &msg)
{
    // The step is consumed even when the request then fails on lookup or amount.
    const QJsonObject passo = proximo(m_cancelamentos);
    Transacao *t = transacao(msg.value(QStringLiteral("nsu")).toString());
    RespostaTef r;
    r.operacao = OperacaoTef::Cancelamento;
    // Checks run in order: a scripted failure first, then an unknown, undone or cancelled NSU,
    // then the amount. With 1500 cents stored and 1000 asked, the answer is "VALOR NAO CONFERE".
    if (passo.value(QStringLiteral("resultado")).toString() == u"falha") {
        r.textoOperador = passo.value(QStringLiteral("texto")).toString(QStringLiteral("CANCELAMENTO NAO EFETUADO"));
    } else if (!t || t->situacao == u"desfeita" || t->situacao == u"cancelada") {
        r.textoOperador = QStringLiteral("TRANSACAO NAO ENCONTRADA");
    } else if (t->centavos != msg.value(QStringLiteral("centavos")).toInteger()) {
        r.textoOperador = QStringLiteral("VALOR NAO CONFERE");
    } else {
        // A transaction never confirmed is undone; a confirmed one is cancelled.
        t->situacao = t->situacao == u"pendente" ? QStringLiteral("desfeita") : QStringLiteral("cancelada");
        // Goes through JSON to reuse respostaDe's fields, then overrides the operation,
        // confirmation and receipts for a cancellation.
        r = resposta_json(respostaDe(*t, true, QStringLiteral("CANCELAMENTO EFETUADO")));
        r.operacao = OperacaoTef::Cancelamento;
        r.precisaConfirmacao = false;
        r.viaEstabelecimento = comprovante(QStringLiteral("VIA ESTABELECIMENTO"), t->rede, t->bandeira, t->nsu,
                                           t->autorizacao, t->centavos, QStringLiteral("CANCELAMENTO"));
        r.viaCliente = comprovante(QStringLiteral("VIA CLIENTE"), t->rede, t->bandeira, t->nsu, t->autorizacao,
                                   t->centavos, QStringLiteral("CANCELAMENTO"));
    }
    c->socket->write(linha_json({{QStringLiteral("ev"), QStringLiteral("fim")}, {QStringLiteral("resposta"), json_resposta(r)}}));
}

// A request to the PIN pad and its answer: {"ok": true, ...} or {"ok": false, "erro": "..."}.
QJsonObject SimuladorTef::trataPinPad(const QJsonObject &msg)
{
    PinPad &p = m_pinpad;
    const QString acao = msg.value(QStringLiteral("acao")).toString();
    const QString nome = msg.value(QStringLiteral("nome")).toString();
    // Every request is logged, failed ones included, as the action alone or the action, a space
    // and the name.
    p.acoes << (nome.isEmpty() ? acao : QString(acao + u' ' + nome));
    const auto falha = [](const QString &erro) {
        return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("erro"), erro}};
    };
    const QJsonObject ok{{QStringLiteral("ok"), true}};
    // "liga" is the only action accepted while off; it keeps the request, minus "op" and "acao",
    // as the serial set-up received.
    if (acao == u"liga") {
        if (!p.presente)
            return falha(QStringLiteral("PIN PAD NAO ENCONTRADO NA PORTA ") + msg.value(QStringLiteral("porta")).toString());
        p.ligado = true;
        p.serial = msg;
        p.serial.remove(QStringLiteral("op"));
        p.serial.remove(QStringLiteral("acao"));
        return {{QStringLiteral("ok"), true},
                {QStringLiteral("grafico"), p.grafico},
                {QStringLiteral("largura"), p.grafico ? p.largura : 0},
                {QStringLiteral("altura"), p.grafico ? p.altura : 0}};
    }
    // With presente false every other action also fails as switched off.
    if (!p.presente || !p.ligado)
        return falha(QStringLiteral("PIN PAD DESLIGADO"));
    if (acao == u"desliga") {
        p.ligado = false;
        return ok;
    }
    if (acao == u"mensagem") {
        p.mensagem = msg.value(QStringLiteral("texto")).toString();
        // Text and media are exclusive: showing text clears the media name, and "exibe" clears the
        // text.
        p.exibindo.clear();
        return ok;
    }
    if (acao == u"midias") {
        if (!p.grafico)
            return falha(QStringLiteral("VISOR SEM SUPORTE A MIDIAS"));
        QJsonArray nomes;
        for (const auto &m : std::as_const(p.midias))
            nomes << m.first;
        return {{QStringLiteral("ok"), true}, {QStringLiteral("midias"), nomes}};
    }
    if (acao == u"carrega") {
        if (!p.grafico)
            return falha(QStringLiteral("VISOR SEM SUPORTE A MIDIAS"));
        const QString tipo = msg.value(QStringLiteral("tipo")).toString();
        const QByteArray dados = QByteArray::fromBase64(msg.value(QStringLiteral("dados")).toString().toLatin1());
        // The PIN pad reads the file by its kind: bytes of another kind are refused.
        const bool confere = (tipo == u"PNG" && dados.startsWith("\x89PNG")) ||
                             (tipo == u"JPG" && dados.startsWith("\xFF\xD8\xFF")) ||
                             (tipo == u"GIF" && dados.startsWith("GIF8"));
        if (nome.isEmpty() || !confere)
            return falha(QStringLiteral("MIDIA INVALIDA"));
        // Loading a name again replaces its kind and bytes in place, keeping its position; a new
        // name goes to the end.
        for (auto &m : p.midias)
            if (m.first == nome) {
                m.second = {tipo, dados};
                return ok;
            }
        p.midias.append({nome, {tipo, dados}});
        return ok;
    }
    // Needs only that the name was loaded earlier; the graphic check already happened at load
    // time.
    if (acao == u"exibe") {
        for (const auto &m : std::as_const(p.midias))
            if (m.first == nome) {
                p.exibindo = nome;
                p.mensagem.clear();
                return ok;
            }
        return falha(QStringLiteral("MIDIA NAO ENCONTRADA"));
    }
    return falha(QStringLiteral("COMANDO DESCONHECIDO"));
}

void SimuladorTef::administrativo(Conexao *c)
{
    const QJsonObject passo = proximo(m_administrativos);
    // Each receipt of the operation is a transaction the client reports as it ends.
    for (const QJsonValue &v : passo.value(QStringLiteral("comprovantes")).toArray()) {
        RespostaTef t;
        t.operacao = OperacaoTef::Administrativa;
        t.sucesso = true;
        t.textoOperador = QStringLiteral("TRANSACAO ADMINISTRATIVA");
        t.viaEstabelecimento = v.toObject().value(QStringLiteral("estabelecimento")).toString();
        t.viaCliente = v.toObject().value(QStringLiteral("cliente")).toString();
        c->socket->write(linha_json({{QStringLiteral("ev"), QStringLiteral("transacao")}, {QStringLiteral("resposta"), json_resposta(t)}}));
    }
    RespostaTef r;
    r.operacao = OperacaoTef::Administrativa;
    // The failure text comes from "texto" and stays empty when the step has none.
    r.sucesso = passo.value(QStringLiteral("resultado")).toString(QStringLiteral("aprova")) != u"falha";
    r.textoOperador = r.sucesso ? QStringLiteral("OPERACAO EFETUADA") : passo.value(QStringLiteral("texto")).toString();
    // The count covers every stored transaction, whatever its situacao.
    if (r.sucesso)
        r.viaEstabelecimento = QStringLiteral("RELATORIO ADMINISTRATIVO\nTRANSACOES: %1").arg(m_transacoes.size());
    c->socket->write(linha_json({{QStringLiteral("ev"), QStringLiteral("fim")}, {QStringLiteral("resposta"), json_resposta(r)}}));
}

} // namespace orvex::sim
