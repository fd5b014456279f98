/*
 * Scripted payment-window dialogs (DialogosFim) and a scripted closing (FechamentoVenda) for the
 * payment window's tests. Fields set before a call decide what each dialog answers, and lists
 * record which dialogs opened and which totals were closed. Choosing a client writes into the
 * VendaEmCurso that `venda` points at, so `venda` must be set before dadosVenda or
 * selecionaCliente runs with a positive clienteEscolhido.
 */
#pragma once

// Stand-ins for the payment window's dialogs and for the closing.
#include "sale/fim_venda.h"
#include "sale/venda_em_curso.h"

#include <QStringList>

namespace orvex::teste {

class DialogosFalsos final : public DialogosFim
{
public:
    std::optional<QString> forma;
    double encargosDigitados = -1; // none: the method's rate as it is
    std::optional<ValeCompras> vale;
    std::optional<Descontos> desconto;
    QDate dataEscolhida;
    int clienteEscolhido = 0;
    // Dereferenced by escolheCliente whenever clienteEscolhido is above zero, so it must be set in
    // that case.
    VendaEmCurso *venda = nullptr;
    // Grows in call order: "formas", "dados", "cliente" or a date dialog's title, so a test can
    // check which dialogs opened and in what sequence.
    QStringList abertos;

    std::optional<QString> buscaForma() override
    {
        abertos << QStringLiteral("formas");
        return forma;
    }
    // A negative encargosDigitados applies the method's rate: valor 100 and taxa 2.5 give 2.5. Any
    // value of zero or more, 0 included, is returned as typed.
    double encargos(double valor, double taxa) override
    {
        return encargosDigitados < 0 ? valor * taxa / 100.0 : encargosDigitados;
    }
    std::optional<ValeCompras> pagamentoVale() override { return vale; }
    void dadosVenda() override
    {
        abertos << QStringLiteral("dados");
        if (clienteEscolhido > 0)
            escolheCliente();
    }
    std::optional<Descontos> descontos(double, double, double) override { return desconto; }
    std::optional<QList<Parcela>> entrada(const PlanoParcelamento &, double) override { return std::nullopt; }
    std::optional<int> buscaPlano() override { return std::nullopt; }
    QDate data(const QString &titulo, const QDate &) override
    {
        abertos << titulo;
        return dataEscolhida;
    }
    // With no client chosen (zero or less), the sale is left untouched and false tells the caller
    // the dialog was cancelled.
    bool selecionaCliente(const QString &) override
    {
        abertos << QStringLiteral("cliente");
        if (clienteEscolhido <= 0)
            return false;
        escolheCliente();
        return true;
    }
    std::optional<Usuario> pesquisaFuncionario() override { return std::nullopt; }
    std::optional<LinhaPagamento> cartao; // the typed card's data, or left
    std::optional<LinhaPagamento> dadosCartao(const QString &, double) override { return cartao; }

private:
    // Copies the header, sets code and name (7 gives "CLIENTE 7") and writes it back. The result
    // of defineCabecalho is not checked.
    void escolheCliente()
    {
        CabecalhoVenda c = venda->cabecalho();
        c.cliente = clienteEscolhido;
        c.nomeCliente = QStringLiteral("CLIENTE %1").arg(clienteEscolhido);
        venda->defineCabecalho(c);
    }
};

// Records each closing; refusing leaves the work tables to be looked at.
class FechamentoFalso final : public FechamentoVenda
{
public:
    // Every call is recorded, refused ones too, so a test can see the totals that reached the
    // closing.
    QList<TotaisFim> fechados;
    bool recusa = false;
    bool aceitaOperacao = true;
    bool aceita(ModoOperacao) const override { return aceitaOperacao; }
    std::optional<qlonglong> fecha(const PedidoFechamento &, const TotaisFim &totais) override
    {
        fechados << totais;
        // 123 is the sale number reported when the closing is accepted.
        return recusa ? std::nullopt : std::optional<qlonglong>(123);
    }
};

} // namespace orvex::teste
