#pragma once

#include "support/bancos_teste.h"

#include "data/relogio.h"

namespace orvex::teste {

// Five staff members whose names differ in case and accents, one with a
// password and a badge:
//   1 "MARIA SILVA", 2 "João Pedro", 3 "JOANA", 4 "José Carlos", 5 "ana lúcia".
void cadastraFuncionarios(const Banco &banco);

// Six services over three groups:
//   1 "CORTE DE CABELO"    CABELEIREIRO / MASCULINO
//   2 "Corte infantil"     CABELEIREIRO / INFANTIL
//   3 "ESCOVA PROGRESSIVA" CABELEIREIRO / FEMININO
//   4 "Manicure"           ESTÉTICA / MÃOS
//   5 "INSTALAÇÃO DE AR"   TÉCNICO / REFRIGERAÇÃO
//   6 "Pedicure"           ESTÉTICA / PÉS
void cadastraServicos(const Banco &banco);

// Six payment methods, one without a description (never listed):
//   1 "DINHEIRO"       action 0, shortcut "D"
//   2 "CARTÃO CRÉDITO" action 3, shortcut "c"
//   3 "CREDIÁRIO"      action 1, shortcut "R"
//   4 "PIX"            action 9, no shortcut
//   5 (no description) action 6, shortcut "X"
//   6 "cheque"         action 0, shortcut "Q"
void cadastraFormas(const Banco &banco);

// Three instalment plans, entered out of code order:
//   1 "30/60/90"      3 instalments, every 30 days, the first after 30
//   3 "MENSAL 10X"   10 instalments, every 30 days, the first after 30
//   2 "ENTRADA + 30"  2 instalments, every 30 days, the first today
void cadastraParcelamentos(const Banco &banco);

// The windows of the pick lists over both lists, on SQLite (their queries are
// tested on both engines through the lists themselves), with a working folder
// and a clock set to 13 December 2026.
class JanelaComCadastro : public ::testing::Test
{
protected:
    void SetUp() override;

    BancoDescartavel descartavel{Motor::SQLite};
    std::unique_ptr<Banco> banco;
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
};

} // namespace orvex::teste
