#pragma once

#include "banco.h"

#include <QDir>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace orvex {

// The terminal's settings row (`path`), read once and re-read on demand.
// Booleans are read by the text-to-Boolean rule; absent columns read empty.
class ConfigTerminal
{
public:
    ConfigTerminal() = default;
    explicit ConfigTerminal(const QSqlRecord &linha) : m_linha(linha) {}

    QVariant valor(const QString &coluna) const { return m_linha.value(coluna); }
    QString texto(const QString &coluna) const { return m_linha.value(coluna).toString(); }
    bool booleano(const QString &coluna) const;
    int inteiro(const QString &coluna) const { return m_linha.value(coluna).toInt(); }

private:
    QSqlRecord m_linha;
};

// Answers of the shop's file server that a remote-mode terminal needs at
// start-up. The HTTP client implements it; without one every question fails.
class ServidorArquivos
{
public:
    virtual ~ServidorArquivos() = default;
    virtual bool ativo() = 0;
    virtual bool pastaExiste(const QString &pasta) = 0;
};

// The data module: the terminal's private database and the shop's shared one.
class Dm
{
public:
    explicit Dm(const QString &pastaTrabalho);

    // Opens both databases in the documented order. On failure *erro says why
    // in words for the operator (naming the file or the engine's message,
    // never the password) and nothing has been written.
    bool abre(QString *erro);

    Banco &local() { return m_local; }
    Banco &banco() { return m_banco; }
    const ConfigTerminal &path() const { return m_path; }
    bool relePath(QString *erro = nullptr);

    bool modoLocal() const { return m_path.booleano(QStringLiteral("local")); }
    QString pastaTrabalho() const { return m_pastaTrabalho.absolutePath(); }

    QString pasta_dados() const;
    bool servidor_ativo();
    bool pasta_existe(const QString &pasta);
    void defineServidorArquivos(ServidorArquivos *servidor) { m_servidor = servidor; }
    // What opening found readable by other users and made private.
    const QStringList &tornadosPrivados() const { return m_tornadosPrivados; }

    // How the shared database of a settings row is reached (used also by the admin tool).
    static bool conexaoDaLoja(const ConfigTerminal &path, const QString &pastaTrabalho, Conexao *conexao,
                              QString *erro);

private:
    QDir m_pastaTrabalho;
    Banco m_local;
    Banco m_banco;
    ConfigTerminal m_path;
    ServidorArquivos *m_servidor = nullptr;
    QStringList m_tornadosPrivados;
};

} // namespace orvex
