#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvex {

// What became of one job handed to a spooler.
struct ResultadoSpool {
    enum Situacao { Impresso, NaoEncontrada, Falhou };
    Situacao situacao = Impresso;
    QString detalhe; // why it failed, in words for the operator
    QString arquivo; // where a capture folder stored it

    bool ok() const { return situacao == Impresso; }
};

// Takes raw jobs for printers: the bytes go to the printer as they are.
class Spooler
{
public:
    virtual ~Spooler() = default;
    virtual ResultadoSpool envia(const QString &impressora, const QString &nomeTrabalho, const QByteArray &dados) = 0;
};

// Jobs kept as files, for the demo shop and the tests: each job one file in
// the folder, "<sequence>-<job name><extension>", the sequence six digits
// going on from the highest already there. A file appears whole or not at all.
class SpoolerCaptura final : public Spooler
{
public:
    explicit SpoolerCaptura(const QString &pasta) : m_pasta(pasta) {}

    ResultadoSpool envia(const QString &impressora, const QString &nomeTrabalho, const QByteArray &dados) override;
    ResultadoSpool grava(const QString &nomeTrabalho, const QString &extensao, const QByteArray &dados);
    QString pasta() const { return m_pasta; }

private:
    QString m_pasta;
};

// The printer name that stands for the capture folder: "captura" is the
// folder "captura" of the terminal's working folder, "captura:PASTA" the
// folder PASTA (relative to the working folder unless absolute). Any letter
// case. Nothing for every other name.
inline const QString impressoraCaptura = QStringLiteral("captura");
std::optional<QString> pasta_captura(const QString &impressora, const QString &pastaTrabalho);

// The terminal's spooler: a capture name goes to its folder, any other name
// is a queue of the CUPS spooler given.
class SpoolerPorNome final : public Spooler
{
public:
    SpoolerPorNome(const QString &pastaTrabalho, Spooler &cups) : m_pastaTrabalho(pastaTrabalho), m_cups(cups) {}

    ResultadoSpool envia(const QString &impressora, const QString &nomeTrabalho, const QByteArray &dados) override;

private:
    QString m_pastaTrabalho;
    Spooler &m_cups;
};

} // namespace orvex
