#pragma once

// The sale screen's tests: a new shop with three operators and a customer,
// the terminal's folder the current one, the windows kept as pictures when
// a test fails.
#include "execucao_terminal.h"
#include "support/telas_teste.h"

#include "admin/loja.h"
#include "data/banco.h"
#include "data/dm.h"
#include "data/esquema.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace orvex::teste {

class TelaDeVenda : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(raiz.isValid());
        Conexao loja;
        loja.arquivo = raiz.filePath(QStringLiteral("dados/banco.db"));
        QString erro;
        ASSERT_TRUE(admin::criaLoja(loja, &erro)) << erro.toStdString();
        terminal = raiz.filePath(QStringLiteral("caixa"));
        ASSERT_TRUE(admin::criaTerminal(terminal, loja, &erro)) << erro.toStdString();
        Banco b(esquemaLoja());
        ASSERT_TRUE(b.abre(loja, false, &erro));
        ASSERT_TRUE(b.executa(QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES "
                                             "(1, 'Ana Caixa', 'ANA', '1234'), (2, 'Bia Caixa', 'BIA', '5678'), "
                                             "(3, 'Sem Direito', 'SEM', '0000')")));
        ASSERT_TRUE(b.executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 211), (2, 211)")));
        ASSERT_TRUE(b.executa(QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (5, 'Maria')")));
        anterior = QDir::currentPath();
        QDir::setCurrent(terminal);
    }
    void TearDown() override
    {
        guardaTelasSeFalhou();
        QDir::setCurrent(anterior);
    }

    std::unique_ptr<Execucao> executa(Roteiro &roteiro, std::function<bool()> outra = [] { return false; })
    {
        return orvex::teste::executa(terminal, roteiro, std::move(outra), QStringLiteral("CAIXA-TESTE"));
    }
    // Ana logs in and opens the shift, once `prepara` has set up the terminal's databases.
    std::unique_ptr<Execucao> entraAna(const std::function<void(Dm &)> &prepara = {})
    {
        if (prepara) {
            Dm dm(terminal);
            EXPECT_TRUE(dm.abre(nullptr));
            prepara(dm);
        }
        Roteiro roteiro;
        roteiro.quando(QStringLiteral("frmsenha"), login(QStringLiteral("ANA"), QStringLiteral("1234")));
        roteiro.quando(QStringLiteral("frmalerta"), tecla(Qt::Key_Return)); // opens the shift
        auto e = executa(roteiro);
        EXPECT_TRUE(e->janela.entrou());
        return e;
    }
    // Then the sale screen in front again, as a window manager leaves it after
    // the login (offscreen nothing gives the activation back to it).
    std::unique_ptr<Execucao> entraAnaNaFrente(const std::function<void(Dm &)> &prepara = {})
    {
        auto e = entraAna(prepara);
        e->janela.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&e->janela));
        return e;
    }
    QString log() const
    {
        QFile f(QDir(terminal).absoluteFilePath(QStringLiteral("qesto_log/OX_log_") +
                                                QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir raiz;
    QString terminal;
    QString anterior;
};

} // namespace orvex::teste
