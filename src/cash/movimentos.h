#pragma once

#include "data/banco.h"
#include "data/estoque.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

class Relogio;
class Script;
struct Sessao;

// The kinds of operation a movement row (`pdv1`.`status`) records.
enum class StatusMovimento {
    Vendas = 1,
    RecebimentoConta = 2,
    RecebimentoAvulso = 3,
    RecebimentoAntecipado = 4,
    Suprimento = 5,
    Troca = 6,
    RecebimentoConvenio = 7,
    AntecipacaoOS = 9,
    EncerramentoOS = 10,
    Troco = 20,
    Sangria = 21,
    VendaPrazo = 30,
    TeleEntrega = 35,
    DevolucaoValor = 98,
    Estorno = 99,
};

// desc_operacao: the text of a status code; "INDEFINIDO" for any other code.
QString desc_operacao(int status);

// Where a movement happens, as the caller knows it: the open shift and the terminal.
struct TurnoTerminal {
    int turno = 0;    // turno_numero
    QString terminal; // the computer's name
    QString endereco; // its IPv4 address, recorded as `serie`
};

// One amount entering or leaving the drawer: a row of `pdv1`.
struct Movimento {
    StatusMovimento status = StatusMovimento::Vendas;
    int cupom = 0;  // the sale it comes from, else 0
    int evento = 0; // the method's payment event; 0 = posted to the cash book
    std::optional<int> operador; // none: the user of the last permission check
    QString descricao;
    QString documento; // `coo`
    QString forma;
    double saida = 0;
    double entrada = 0;
    int movimento = 0; // from proximo_movimento
};

// Writes the movement row now, dated by the clock. The statements of the same
// operation (its cash-book rows) go in the same transaction, so the row and
// its postings land together or not at all.
bool grava_movimento(const Banco &banco, const Relogio &relogio, const Sessao &sessao, const TurnoTerminal &onde,
                     const Movimento &movimento, const QList<ComandoSql> &junto = {}, QString *erro = nullptr);

// Appends the movement row to a sale's batch, which the sale closing runs as
// a whole. The operator is not recorded here.
bool grava_script_movimento(const Banco &banco, Script &script, const Relogio &relogio, const TurnoTerminal &onde,
                            const Movimento &movimento);

// The columns of the movement row; `operador` is left out when none is given.
// Its texts are never NULL.
Valores valores_movimento(const QDateTime &agora, const TurnoTerminal &onde, const Movimento &movimento,
                          std::optional<int> operador);

// An INSERT of one row from column/value pairs, texts cut to their columns.
// A text is never written as NULL: an empty field is '', as the back office
// reads these tables.
ComandoSql comando_insercao(const Banco &banco, const QString &tabela, Valores valores);

} // namespace orvex
