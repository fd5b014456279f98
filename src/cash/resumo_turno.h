#pragma once

#include "data/catalogo.h"

#include <QList>
#include <QSqlRecord>
#include <QString>

#include <optional>

namespace orvex {

class Banco;

// A total of the shift under one kind of operation (under a payment method: TotalForma).
struct TotalOperacao {
    int status = 0;
    QString descricao; // desc_operacao
    double valor = 0;
};

// The figures the summary window shows, over every movement but change.
struct FigurasTurno {
    double entradas = 0, saidas = 0, saldo = 0;
    double vendas = 0; // sales and instalment sales
    double outras = 0; // every other operation
};

// The movements of one shift summed up: per payment method and per kind of
// operation, in the order each first appears. Change rows ("Troco") count
// nowhere and are not listed. Every total is rounded to the cent.
struct ResumoTurno {
    QSqlRecord turno; // the `pdv` row, with the opener's name as `nome`
    // The shift's rows of `pdv1`, oldest first, each with `desc_operacao` and `nome_operador`.
    QList<QSqlRecord> movimentos;
    QList<TotalForma> formas;
    QList<TotalOperacao> operacoes;
    FigurasTurno figuras;

    int numero() const;
};

// The summary of shift n. Nothing when the shift does not exist or the
// database refused (*erro then says why; it stays empty for a missing shift).
std::optional<ResumoTurno> carrega_resumo(const Banco &banco, int turno, QString *erro = nullptr);

// A product of the sales cancelled in the shift, its quantities summed.
struct ProdutoCancelado {
    int codigo = 0;
    QString ref, descricao, un, classe; // classe: the product's `marca`
    double qtde = 0;
};

// What was cancelled during the shift: whole sales and items taken out of
// sales in progress (`pdv2`).
struct CancelamentosTurno {
    // Products of the cancelled sales that still exist and are not deleted.
    QList<ProdutoCancelado> produtos;
    int receitas = 0;         // "Cancelamento de Receitas": how many sales
    double valorReceitas = 0; // and their total
    // The shift's rows of `pdv2`, in the order they were written, with the
    // product's `descricao` and the operator's `nome`.
    QList<QSqlRecord> itens;
    double valorItens = 0; // Σ qtde × valor
};

std::optional<CancelamentosTurno> carrega_cancelamentos(const Banco &banco, int turno, QString *erro = nullptr);

} // namespace orvex
