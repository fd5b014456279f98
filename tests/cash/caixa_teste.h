#pragma once

#include "print/terminal_teste.h"
#include "support/terminal_teste.h"

#include "cash/movimentos_caixa.h"
#include "cash/turnos.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/impressao.h"
#include "print/spooler.h"

#include <QFile>

namespace orvex::teste {

// Every row of a query, each as its values joined by "|" (NULL for a null,
// times to the second), so one comparison shows a whole row and reads the
// same on both engines.
inline QStringList linhas(const Banco &banco, const QString &sql)
{
    QStringList lista;
    const auto registros = banco.registros(sql);
    EXPECT_TRUE(registros) << sql.toStdString();
    for (const QSqlRecord &r : registros.value_or(QList<QSqlRecord>{})) {
        QStringList valores;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            valores << (v.isNull()                       ? QStringLiteral("NULL")
                        : v.typeId() == QMetaType::QTime ? v.toTime().toString(QStringLiteral("HH:mm:ss"))
                                                         : v.toString());
        }
        lista << valores.join(u'|');
    }
    return lista;
}

// A shop with an open shift (number 7, opened by Ana on CAIXA1), a manager
// who may authorise reinforcements above the limit, two payment methods, the
// accounts of the postings and a terminal whose printer is a capture folder.
// Ana is the attendant and the user of the last permission check.
class CaixaNoBanco : public TerminalPorMotor
{
protected:
    void SetUp() override
    {
        relogio.ajusta(QDateTime(QDate(2026, 12, 13), QTime(8, 30, 15, 250)));
        TerminalPorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        executa(QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES (1, 'Ana', 'ANA', '1'), "
                               "(2, 'Chefe', 'CHEFE', '9')"));
        executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 218), (2, 217), (2, 218)"));
        executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho) VALUES (1, 'DINHEIRO', 1, 'D'), "
                               "(2, 'CHEQUE', 2, 'c')"));
        ASSERT_TRUE(banco->insere(QStringLiteral("sistema"),
                                  sistemaTeste() + Valores{{QStringLiteral("codigo"), 1}, {QStringLiteral("movimento"), 40},
                                                           {QStringLiteral("contacaixa"), 3}, {QStringLiteral("contasangria"), 4},
                                                           {QStringLiteral("cccaixa"), 5}, {QStringLiteral("ccdespesas"), 6}}));
        executa(QStringLiteral("INSERT INTO pdv (numero, codigo, terminal, fechou) VALUES (7, 1, 'CAIXA1', ?)"), {false});
        turnos = std::make_unique<Turnos>(*banco, relogio, QStringLiteral("CAIXA1"), QStringLiteral("192.168.0.7"));
        turno = *turnos->localiza_aberto();
        ASSERT_EQ(turno.numero, 7);

        Valores modelo = modeloTeste();
        modelo << qMakePair(QStringLiteral("ativa_expandido"), QVariant(QStringLiteral("27#87#1")))
               << qMakePair(QStringLiteral("desativa_expandido"), QVariant(QStringLiteral("27#87#0")));
        QString erro;
        ASSERT_TRUE(dm->local().executa(QStringLiteral("DELETE FROM iescpos"), {}, &erro)) << erro.toStdString();
        ASSERT_TRUE(dm->local().insere(QStringLiteral("iescpos"), modelo, &erro)) << erro.toStdString();
        ajusta(QStringLiteral("UPDATE path SET OX_formatroco = 'DINHEIRO', OX_Impressora_modelo = 1, "
                              "OX_Nome_Impressora_80mm = 'captura'"));
        sessao->quem = sessao->atendente = sessao->quemfez = 1;
        sessao->nomequem = sessao->nomeAtendente = sessao->nomequemfez = QStringLiteral("Ana");
        movimentos = std::make_unique<MovimentosCaixa>(*terminal, ExtrasCaixa{.turnos = *turnos, .turno = turno});
    }

    void executa(const QString &sql, const QVariantList &valores = {})
    {
        QString erro;
        ASSERT_TRUE(banco->executa(sql, valores, &erro)) << erro.toStdString();
    }
    QStringList linhas(const QString &sql) const { return teste::linhas(*banco, sql); }
    QString linhasDoLog() const
    {
        QFile f(log->arquivoDoDia());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList impressos() const { return arquivosCapturados(captura.pasta()); }
    QByteArray impresso(int i) const
    {
        QFile f(captura.pasta() + u'/' + impressos().value(i));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The columns each table receives, in the order the expectations list them.
    static inline const QString sqlPdv1 = QStringLiteral(
        "SELECT numero, serie, coo, terminal, data, hora, entrada, saida, status, forma, cupom, evento, movimento, "
        "operador, descricao FROM pdv1 ORDER BY movimento");
    static inline const QString sqlCaixa = QStringLiteral(
        "SELECT nro, data, hora, descricao, documento, entrada, saida, forma, movimento, movimentocaixa, id, terminal, "
        "status, origem, caixa, serial, operador, cc, cupom FROM caixa ORDER BY movimento, id DESC");
    static inline const QString sqlDespesas = QStringLiteral(
        "SELECT nro, data, descricao, documento, valor, forma, movimento, movimentocaixa, classe, conta, cc FROM despesas");

    // Built in SetUp, once the shop's database exists.
    std::unique_ptr<Turnos> turnos;
    Turno turno;
    std::unique_ptr<MovimentosCaixa> movimentos;
};

} // namespace orvex::teste
