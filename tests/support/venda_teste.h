#pragma once

// A terminal with its sale in progress, for the tests of the sale's logic.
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
