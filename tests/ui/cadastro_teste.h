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

// Five customers and suppliers; flags not listed are left unset (NULL):
//   1 "CONSUMIDOR FINAL"
//   2 "MARIA DAS GRAÇAS SILVA"  ARMARINHO GRAÇA     SÃO PAULO / MOOCA   (11) 3333-4444  customer
//   3 "JOSÉ CARLOS PEREIRA"     PADARIA PÃO QUENTE  CAMPINAS / CENTRO   RUA DAS FLORES  customer,
//                               supplier, alert, web page, contacts "ZECA PEREIRA" and "ANA PEREIRA"
//   4 "JOANA D'ARC LIMA"        100% NATURAL        SANTOS              contact PEDRO HENRIQUE,
//                               e-mail joana_lima@…                  supplier
//   5 "ANTÔNIO SOUZA"           1000 SABORES        CURITIBA / BATEL    reference PERTO DA IGREJA,
//                               e-mail joanaxlima@…                  customer
// CPF / CNPJ: 2 "123.456.789-09", 3 "11.222.333/0001-81", 4 "987.654.321-00", 1 and 5 none.
void cadastraClientes(const Banco &banco);

// The staff, the services, the customers, the payment methods and the plans, on both engines.
class CadastroPorMotor : public PorMotor
{
protected:
    void SetUp() override;
};

// The windows of the pick lists over the same records, on SQLite (their
// queries are tested on both engines through the lists themselves), with a
// working folder and a clock set to 13 December 2026.
class JanelaComCadastro : public ::testing::Test
{
protected:
    void SetUp() override;

    BancoDescartavel descartavel{Motor::SQLite};
    std::unique_ptr<Banco> banco;
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
};

} // namespace orvex::teste
