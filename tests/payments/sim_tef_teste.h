#pragma once

// The real orvex-sim-tef, started for one test on a free port, with its
// control messages (a script, the transactions it remembers).
#include "support/processo_teste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

namespace orvex::teste {

class SimTefTeste
{
public:
    ~SimTefTeste() { para(); }

    QString endereco() const { return QStringLiteral("127.0.0.1:%1").arg(m_porta); }
    static QString plugin() { return QCoreApplication::applicationDirPath() + QStringLiteral("/liborvex-tef-sim.so"); }

    bool inicia(QString *erro = nullptr)
    {
        m_processo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvex-sim-tef"),
                         {QStringLiteral("--porta"), QStringLiteral("0")});
        static const QRegularExpression porta(QStringLiteral("tef=(\\d+)"));
        QString saida;
        if (const auto m = espera_anuncio(m_processo, porta, saida)) {
            m_porta = quint16(m->captured(1).toUInt());
            return true;
        }
        if (erro)
            *erro = saida + QString::fromUtf8(m_processo.readAllStandardError());
        return false;
    }
    void para() { para_processo(m_processo); }

    // One control message and its answer, on a connection of its own.
    QJsonObject controla(const QJsonObject &mensagem)
    {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), m_porta);
        if (!s.waitForConnected(5000))
            return {};
        s.write(QJsonDocument(mensagem).toJson(QJsonDocument::Compact) + '\n');
        QByteArray linha;
        QElapsedTimer relogio;
        relogio.start();
        while (!linha.contains('\n') && relogio.elapsed() < 5000 && s.waitForReadyRead(1000))
            linha += s.readAll();
        return QJsonDocument::fromJson(linha.left(linha.indexOf('\n'))).object();
    }
    bool roteiro(const QJsonObject &passos)
    {
        QJsonObject m = passos;
        m.insert(QStringLiteral("op"), QStringLiteral("roteiro"));
        return controla(m).value(QStringLiteral("ev")).toString() == u"ok";
    }
    QJsonArray transacoes() { return controla({{QStringLiteral("op"), QStringLiteral("estado")}}).value(QStringLiteral("transacoes")).toArray(); }
    // The PIN pad as the stand-in keeps it: on, its serial set-up, its media and what it shows.
    QJsonObject pinpad() { return controla({{QStringLiteral("op"), QStringLiteral("estado")}}).value(QStringLiteral("pinpad")).toObject(); }
    // "situacao" of each transaction, in the order they were approved.
    QStringList situacoes()
    {
        QStringList s;
        for (const QJsonValue &t : transacoes())
            s << t.toObject().value(QStringLiteral("situacao")).toString();
        return s;
    }

private:
    QProcess m_processo;
    quint16 m_porta = 0;
};

} // namespace orvex::teste
