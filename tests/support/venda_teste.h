#pragma once

// A terminal with its sale in progress, for the tests of the sale's logic.
#include "servidor_arquivos_teste.h"
#include "terminal_teste.h"

#include "sale/venda_em_curso.h"

#include <functional>
#include <memory>

namespace orvex::teste {

class VendaPorMotor : public TerminalPorMotor
{
protected:
    void SetUp() override
    {
        TerminalPorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        venda = std::make_unique<VendaEmCurso>(*terminal);
        venda->restaura();
    }
    const CabecalhoVenda &cabecalho() const { return venda->cabecalho(); }
    // A change to the sale's header, written as the commands write it.
    void altera(const std::function<void(CabecalhoVenda &)> &mudanca)
    {
        CabecalhoVenda c = venda->cabecalho();
        mudanca(c);
        QString erro;
        ASSERT_TRUE(venda->defineCabecalho(c, &erro)) << erro.toStdString();
    }
    QList<LinhaVenda> linhas() const { return venda->linhas(); }
    // The terminal opened again with the shared data folder behind `arquivos`,
    // as a terminal on the shop's server reaches it.
    void usaServidorArquivos(const ServidorArquivosTeste &arquivos)
    {
        executa(dm->local(), QStringLiteral("UPDATE path SET dados = ?, hostserver = '127.0.0.1', ARQ_Porta_Servidor = ?, "
                                            "ARQ_Token_Servidor = ?"),
                {arquivos.pastaDados(), QString::number(arquivos.porta()), ServidorArquivosTeste::token()});
        venda.reset();
        terminal.reset();
        QString erro;
        terminal = Terminal::abre({.pasta = pasta.path(), .nome = QStringLiteral("CAIXA1"), .ip = QStringLiteral("127.0.0.1"),
                                   .interacao = operador, .relogio = relogio, .spooler = *spooler},
                                  &erro);
        ASSERT_TRUE(terminal) << erro.toStdString();
        dm = &terminal->dm();
        sessao = &terminal->sessao();
        log = &terminal->log();
        permissoes = &terminal->permissoes();
        venda = std::make_unique<VendaEmCurso>(*terminal);
        venda->restaura();
    }
    // The header as the private database holds it, read by another reader.
    CabecalhoVenda cabecalhoGravado() const
    {
        VendaEmCurso outra(*terminal);
        outra.restaura();
        return outra.cabecalho();
    }

    std::unique_ptr<VendaEmCurso> venda;
};

} // namespace orvex::teste
