#pragma once

// A stand-in or server started for one test: it announces its ports in a
// line of its output, and is stopped with the test.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace orvex::teste {

// Waits for the started process to print the line `anuncio` matches (on its
// standard error when `naSaidaDeErro`); everything read goes into `lido`.
// Nothing when it ended or stayed silent for `ms`.
inline std::optional<QRegularExpressionMatch> espera_anuncio(QProcess &processo, const QRegularExpression &anuncio,
                                                             QString &lido, bool naSaidaDeErro = false, int ms = 20000)
{
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < ms && processo.state() != QProcess::NotRunning) {
        processo.waitForReadyRead(100);
        lido += QString::fromUtf8(naSaidaDeErro ? processo.readAllStandardError() : processo.readAllStandardOutput());
        if (const auto m = anuncio.match(lido); m.hasMatch())
            return m;
    }
    return std::nullopt;
}

// Asks the process to end, and ends it when it does not within 5 seconds.
inline void para_processo(QProcess &processo)
{
    if (processo.state() == QProcess::NotRunning)
        return;
    processo.terminate();
    if (!processo.waitForFinished(5000)) {
        processo.kill();
        processo.waitForFinished();
    }
}

} // namespace orvex::teste
