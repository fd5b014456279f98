#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariantList>

#include <optional>

namespace orvex {

class Banco;
class Script;

// Kinds of stock movement and the origin that stamps the sale or purchase date.
enum TipoMovimentoEstoque { SaidaEstoque = 0, EntradaEstoque = 1, AjusteEstoque = 2, AjusteEstoque3 = 3 };
enum OrigemEstoque { OrigemVenda = 0, OrigemCompra = 1 };

struct ComandoSql {
    QString sql;
    QVariantList valores;
};

// The statement that moves one product's stock; none for an unknown kind.
// Stock never set (null) counts as zero, so a movement on it is not lost.
// Relative updates add up correctly when several terminals sell at once.
std::optional<ComandoSql> comando_estoque(int produto, int tipo, const QDate &data, double qtde, int origem);

// At once (movimenta_estoque) or into a batch (grava_script_estoque).
bool movimenta_estoque(const Banco &banco, int produto, int tipo, const QDate &data, double qtde, int origem,
                       QString *erro = nullptr);
bool grava_script_estoque(Script &script, int produto, int tipo, const QDate &data, double qtde, int origem);

// The same for a kit: each component moves by quantity × its share and the
// kit itself not at all; a plain product moves itself; a deleted or unknown
// product moves nothing.
bool movimenta_estoque_kit(const Banco &banco, int produto, int tipo, const QDate &data, double qtde, int origem,
                           QString *erro = nullptr);
bool grava_script_estoque_kit(const Banco &banco, Script &script, int produto, int tipo, const QDate &data, double qtde,
                              int origem);
// Several products at once (product, quantity), their kits read in one
// query; the statements ordered by the product that moves, so terminals
// moving the same products never wait on each other in opposite orders.
bool grava_script_estoque_kits(const Banco &banco, Script &script, const QList<QPair<int, double>> &produtos, int tipo,
                               const QDate &data, int origem);
// The components of each product that exists (an empty list for a product
// that is no kit); deleted and unknown products are left out.
std::optional<QMap<int, QList<QPair<int, double>>>> composicoes(const Banco &banco, const QList<int> &produtos);
// The stock statements of several products given their compositions, in the
// order of the product that moves.
QList<ComandoSql> comandos_estoque_kits(const QMap<int, QList<QPair<int, double>>> &kits,
                                        const QList<QPair<int, double>> &produtos, int tipo, const QDate &data,
                                        int origem);
// The same as one statement: what a product moves on several lines added up,
// the rows listed in the order of the product that moves; none when nothing
// moves. One round trip to the server however long the sale.
std::optional<ComandoSql> comando_estoque_kits(const QMap<int, QList<QPair<int, double>>> &kits,
                                               const QList<QPair<int, double>> &produtos, int tipo, const QDate &data,
                                               int origem);

} // namespace orvex
