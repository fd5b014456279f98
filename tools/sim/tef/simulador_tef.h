#pragma once

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>

class QTcpServer;
class QTcpSocket;

namespace orvex::sim {

// The TEF card client's host on a local port, for tests and the demo shop.
// The terminal's client connects and sends operations; the stand-in answers
// by script, one step per operation, and remembers every transaction:
//   pendente (approved, awaiting confirmation), confirmada, desfeita, cancelada.
// A payment step (JSON object), all keys optional:
//   {"interacoes": [{"mensagem": "INSIRA O CARTAO"}, {"qrcode": "..."},
//                   {"menu": {"titulo": "...", "opcoes": ["A", "B"]}},
//                   {"campo": {"titulo": "...", "minimo": 4, "maximo": 6, "mascara": "@@@@@@", "tipo": 2}}],
//    "resultado": "aprova" | "recusa" | "silencio",
//    "texto": "rejection text", "bandeira": "VISA", "rede": "REDE", "autorizacao": "123456"}
// "silencio" approves at the host but never answers (the answer is lost on
// the way): the transaction stays pending. A payment with no step left is approved.
// A cancellation step: {"resultado": "falha", "texto": "..."} or {"resultado": "aprova"}.
// An administrative step: {"resultado": "aprova" | "falha", "texto": "...",
//   "comprovantes": [{"estabelecimento": "...", "cliente": "..."}]}: each
//   receipt is a transaction of its own, reported before the operation ends.
// It also stands in for the PIN pad on the terminal's serial port, reached
// through the client ({"op": "pinpad", "acao": ...}): on or off, the serial
// set-up received, the media loaded (name, kind, bytes) and what is shown.
// The same port takes control messages:
//   {"op": "roteiro", "pagamentos": [...], "cancelamentos": [...], "administrativos": [...],
//    "pinpad": {"presente": false, "grafico": false, "largura": 320, "altura": 480}}
//   {"op": "estado"} -> {"ev": "estado", "transacoes": [...], "pinpad": {...}}
class SimuladorTef : public QObject
{
    Q_OBJECT
public:
    explicit SimuladorTef(QObject *parent = nullptr);
    ~SimuladorTef() override;

    bool inicia(const QHostAddress &endereco, quint16 porta, QString *erro = nullptr);
    quint16 porta() const;
    void acrescentaRoteiro(const QJsonObject &roteiro);
    QJsonArray transacoes() const;
    QJsonObject pinpad() const;

private:
    struct Transacao {
        QString nsu, documento, rede, bandeira, autorizacao, situacao;
        qint64 centavos = 0;
        QStringList respostas; // what the operator answered to menus and fields
    };
    struct Conexao;
    // The PIN pad on the terminal's port; "presente" false: nothing answers there.
    struct PinPad {
        bool presente = true, grafico = true;
        int largura = 320, altura = 480;
        bool ligado = false;
        QJsonObject serial;
        QList<QPair<QString, QPair<QString, QByteArray>>> midias; // name, kind and bytes, as loaded
        QString exibindo, mensagem;                               // the media or the text shown
        QStringList acoes;                                        // every request, in order
    };

    void novaConexao();
    void recebe(Conexao *c);
    void trata(Conexao *c, const QJsonObject &msg);
    void avanca(Conexao *c);
    void terminaPagamento(Conexao *c);
    void cancela(Conexao *c, const QJsonObject &msg);
    void administrativo(Conexao *c);
    QJsonObject trataPinPad(const QJsonObject &msg);
    Transacao *transacao(const QString &nsu);
    QJsonObject respostaDe(const Transacao &t, bool sucesso, const QString &texto) const;
    static QJsonObject proximo(std::deque<QJsonObject> &fila);

    QTcpServer *m_servidor;
    QList<Transacao> m_transacoes;
    std::deque<QJsonObject> m_pagamentos, m_cancelamentos, m_administrativos;
    int m_proximoNsu = 1;
    PinPad m_pinpad;
};

} // namespace orvex::sim
