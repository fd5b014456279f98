#pragma once

#include "data/interacao.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>

namespace orvex {

class Terminal;
class VendaEmCurso;
struct Turno;

// The filter fields of the past-sales browser, as typed.
struct FiltroReceitas {
    QString inicio, fim; // "dd/mm/yyyy"; invalid or empty: the first and last day of this month
    QString cliente, atendente, vendedor, filial;
    QString ids[4]; // "1º Identificador" … "4º Identificador": the sale's identification begins with each
};

// The stored sales ("receitas") of a period and what each holds, for
// "Pesquisa em receitas" and "Receita realizada". Every typed value reaches
// the database as a bound value.
class ReceitasRealizadas
{
public:
    ReceitasRealizadas(Terminal &terminal, const Turno &turno) : m_terminal(terminal), m_turno(turno) {}

    // The sales of the filter, newest first, each with its customer's data and
    // `descstatus` ("Ativa" or "Cancelada"). Without `OX_Processar_Receitas_Geral`
    // only the open shift's sales. The dates used are written back into the filter.
    std::optional<QList<QSqlRecord>> busca(FiltroReceitas &filtro, QString *erro = nullptr) const;

    // One sale as the list shows it; nothing when it does not exist.
    std::optional<QSqlRecord> receita(qlonglong venda) const;
    // The sale's lines with the quantity returned, the balance and the
    // product's price now; its payments; services; expenses; returned goods.
    std::optional<QList<QSqlRecord>> linhas(qlonglong venda) const;
    std::optional<QList<QSqlRecord>> pagamentos(qlonglong venda) const;
    std::optional<QList<QSqlRecord>> servicos(qlonglong venda) const;
    std::optional<QList<QSqlRecord>> despesas(qlonglong venda) const;
    std::optional<QList<QSqlRecord>> devolvidos(qlonglong venda) const;
    std::optional<QList<QSqlRecord>> vales(qlonglong venda) const;    // vouchers the change became (`cupom6`)
    std::optional<QList<QSqlRecord>> entregas(qlonglong venda) const; // deliveries scheduled (`cupom11`)
    // The delivery address kept with the sale (`cupom10`), empty when none.
    QSqlRecord enderecoEntrega(qlonglong venda) const;

    // "F3 - Trocar vendedor": permission 219, not on a cancelled sale; the
    // new seller from the staff search. True when it was changed.
    bool trocaVendedor(qlonglong venda, const std::function<std::optional<Usuario>()> &pesquisa);
    // The seller of the single-sale view ("Trocar vendedor / Entregador"): the
    // sale's and its titles' responsible, without a permission of its own.
    bool trocaEntregador(qlonglong venda, int vendedorLinha, const Usuario &novo);
    // The customer's record can be edited from here: permission 200, and
    // never the consumer's when `consumidorProibido`.
    bool podeEditarCliente(int cliente, bool consumidorProibido);
    // The customer register on the sale's customer; the sale's name follows a
    // new one. True when the name changed.
    bool editaCliente(qlonglong venda, int cliente, const QString &nomeAntes, const std::function<bool(int)> &cadastro);
    // "Programar a entrega do produto" for a line (from `linhas`): refused when
    // it is already scheduled; after the operator agrees, the delivery dialog
    // (seeded with now) gives the moment, kept as a `cupom11` row.
    bool programaEntrega(qlonglong venda, const QSqlRecord &linha,
                         const std::function<std::optional<QDateTime>(const QDateTime &)> &dialogo);
    bool cancelaEntrega(qlonglong venda, qlonglong item);
    bool gravaEnderecoEntrega(qlonglong venda, const QString &endereco, const QString &bairro, const QString &cidade,
                              const QString &obs);

    // "Refazer Venda": every line of the stored sale appended to the sale in
    // progress at today's catalogue price and minimum, with its own discount.
    // The stored sale is not changed.
    bool refazVenda(qlonglong venda, VendaEmCurso &emCurso);

private:
    bool recusa(const QString &mensagem);
    bool cancelada(qlonglong venda) const;
    QString nomeFuncionario(int codigo) const;

    Terminal &m_terminal;
    const Turno &m_turno;
};

} // namespace orvex
