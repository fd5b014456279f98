#pragma once

#include "processo_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace orvex::teste {

// The real orvex-fileserver, started for one test on 127.0.0.1 over a root of
// its own. It can be stopped and started again on the same port.
class ServidorArquivosTeste
{
public:
    explicit ServidorArquivosTeste(QString pastaDados = QStringLiteral("c:\\tarvio\\velt\\dados"), QStringList extra = {})
        : m_pastaDados(std::move(pastaDados))
        , m_extra(std::move(extra))
    {
    }
    ~ServidorArquivosTeste() { para(); }

    static QString token() { return QStringLiteral("token-de-teste-0123456789"); }
    QString pastaDados() const { return m_pastaDados; }
    QString raiz() const { return m_raiz.path(); }
    QString caminho(const QString &relativo) const { return QDir(m_raiz.path()).filePath(relativo); }
    quint16 porta() const { return m_porta; }

    // Starts it (on the port it had, when restarted); false with the server's words in *erro.
    bool inicia(QString *erro = nullptr)
    {
        auto ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("ORVEX_FILESERVER_TOKEN"), token());
        m_processo.setProcessEnvironment(ambiente);
        m_processo.setProcessChannelMode(QProcess::SeparateChannels);
        m_saida.clear();
        m_processo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvex-fileserver"),
                         QStringList{QStringLiteral("--raiz"), m_raiz.path(), QStringLiteral("--pasta-dados"), m_pastaDados,
                                     QStringLiteral("--endereco"), QStringLiteral("127.0.0.1"), QStringLiteral("--porta"),
                                     QString::number(m_porta)} +
                             m_extra);
        static const QRegularExpression ouvindo(QStringLiteral("ouvindo em [0-9.]+:(\\d+)"));
        if (const auto m = espera_anuncio(m_processo, ouvindo, m_saida, true, 10000)) {
            m_porta = quint16(m->captured(1).toUInt());
            return true;
        }
        if (erro)
            *erro = m_saida + QString::fromUtf8(m_processo.readAllStandardError());
        para();
        return false;
    }
    void para() { para_processo(m_processo); }
    // What the server logged so far.
    QString log()
    {
        m_saida += QString::fromUtf8(m_processo.readAllStandardError());
        return m_saida;
    }

private:
    QString m_pastaDados;
    QStringList m_extra;
    QTemporaryDir m_raiz;
    QProcess m_processo;
    QString m_saida;
    quint16 m_porta = 0;
};

} // namespace orvex::teste
