#pragma once

#include "impressao.h"

#include "data/config_loja.h"
#include "data/dm.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/sessao.h"

#include <QString>

#include <memory>

namespace orvex {

class ArquivosDados;
class Interacao;
class Relogio;
class Spooler;

// The shop's anonymous consumer: its first customer.
struct Consumidor {
    int codigo = 1;
    QString nome;
};

// What a terminal is built from: its folder and name, and the pieces that
// differ between the program and its tests (the operator, the clock, where
// printed jobs go).
struct PecasTerminal {
    QString pasta;    // the working folder
    QString nome;     // the terminal's name in shifts and sales (`nome_computador`)
    QString ip;       // its address (`ip_local`)
    Interacao &interacao;
    const Relogio &relogio;
    Spooler &spooler;
};

// The running terminal: what every subsystem shares. Built once by `abre`,
// which the program and the tests both use; a subsystem takes it and names
// its own few extras.
class Terminal
{
public:
    // Opens both databases, the file routines of the settings and the
    // printing channels. Nothing when the databases cannot be opened (*erro
    // says why, in words for the operator).
    static std::unique_ptr<Terminal> abre(const PecasTerminal &pecas, QString *erro);
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    Dm &dm() { return m_dm; }
    const ConfigTerminal &path() const { return m_dm.path(); }
    Interacao &interacao() { return m_pecas.interacao; }
    const Relogio &relogio() const { return m_pecas.relogio; }
    Sessao &sessao() { return m_sessao; }
    const LogDiario &log() const { return m_log; }
    Permissoes &permissoes() { return m_permissoes; }
    const QString &nome() const { return m_pecas.nome; }
    const QString &ip() const { return m_pecas.ip; }
    const Consumidor &consumidor() const { return m_consumidor; }
    const ConfigLoja &configLoja() const { return m_configLoja; }
    Impressao &impressao() { return m_impressao; }
    ArquivosDados &arquivos() { return *m_arquivos; }
    Spooler &spooler() { return m_pecas.spooler; }

    // The terminal's and the shop's settings and the consumer, read again:
    // a change in the back office counts from the next activation on.
    bool releConfiguracoes(QString *erro = nullptr);

private:
    explicit Terminal(const PecasTerminal &pecas);

    PecasTerminal m_pecas;
    Dm m_dm;
    std::unique_ptr<ArquivosDados> m_arquivos;
    Sessao m_sessao;
    LogDiario m_log;
    Permissoes m_permissoes;
    Impressao m_impressao;
    ConfigLoja m_configLoja;
    Consumidor m_consumidor;
};

} // namespace orvex
