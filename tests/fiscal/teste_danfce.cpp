// The DANFCe's data read from the stored XML.
#include "nfce_exemplo.h"

#include "fiscal/danfce.h"

#include "support/impressao.h"

#include <gtest/gtest.h>

using namespace orvex;
using namespace orvex::teste;

TEST(LeituraDanfce, DocumentoAutorizado)
{
    QString erro;
    const auto d = le_danfce(nfeProcExemplo(), &erro);
    ASSERT_TRUE(d) << erro.toStdString();
    EXPECT_EQ(d->chave, chaveOnline);
    EXPECT_EQ(d->nNF, QStringLiteral("1234"));
    EXPECT_EQ(d->serie, QStringLiteral("1"));
    EXPECT_EQ(LinhasDanfce::dataHora(d->dhEmi), QStringLiteral("10/06/2025 14:00:00")) << "a hora local do documento";
    EXPECT_TRUE(d->homologacao());
    EXPECT_FALSE(d->contingencia());
    EXPECT_EQ(d->emitCnpj, QStringLiteral("11222333000181"));
    EXPECT_EQ(d->emitNome, QStringLiteral("EMPRESA EXEMPLO LTDA"));
    EXPECT_EQ(d->emitFantasia, QStringLiteral("LOJA EXEMPLO"));
    EXPECT_EQ(d->emitEndereco.linha(), QStringLiteral("RUA DAS FLORES, 100, CENTRO, SAO PAULO - SP"));
    ASSERT_EQ(d->itens.size(), 1);
    EXPECT_EQ(d->itens[0].cProd, QStringLiteral("000123"));
    EXPECT_EQ(d->itens[0].uCom, QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(d->itens[0].qCom, 2);
    EXPECT_DOUBLE_EQ(d->itens[0].vUnCom, 30.45);
    EXPECT_DOUBLE_EQ(d->itens[0].vProd, 60.90);
    EXPECT_DOUBLE_EQ(d->vNF, 60.90);
    ASSERT_EQ(d->pagamentos.size(), 1);
    EXPECT_EQ(d->pagamentos[0].tPag, QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(d->pagamentos[0].vPag, 100);
    ASSERT_TRUE(d->vTroco);
    EXPECT_DOUBLE_EQ(*d->vTroco, 39.10);
    EXPECT_EQ(d->qrCode, qrCodeOnline);
    EXPECT_EQ(d->urlChave, urlChaveSp);
    EXPECT_TRUE(d->autorizada());
    EXPECT_EQ(d->nProt, QStringLiteral("135250000123456"));
    EXPECT_EQ(LinhasDanfce::dataHora(d->dhRecbto), QStringLiteral("10/06/2025 14:00:03"));
    EXPECT_EQ(LinhasDanfce::consumidor(*d), QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"));
}

TEST(LeituraDanfce, DocumentoEmContingencia)
{
    QString erro;
    const auto d = le_danfce(contingenciaExemplo(), &erro);
    ASSERT_TRUE(d) << erro.toStdString();
    EXPECT_EQ(d->chave, chaveOffline);
    EXPECT_EQ(d->tpEmis, 9);
    EXPECT_TRUE(d->contingencia());
    EXPECT_EQ(d->dhCont, QDateTime::fromString(QStringLiteral("2025-06-10T13:55:00-03:00"), Qt::ISODate));
    EXPECT_EQ(d->xJust, QStringLiteral("Sem comunicacao com a SEFAZ autorizadora"));
    EXPECT_FALSE(d->autorizada());
    EXPECT_EQ(d->qrCode, qrCodeOffline) << "o QR em CDATA";
    EXPECT_EQ(d->destCpf, QStringLiteral("12345678909"));
    EXPECT_EQ(LinhasDanfce::consumidor(*d), QStringLiteral("CONSUMIDOR CPF: 123.456.789-09 MARIA DA SILVA"));
    EXPECT_DOUBLE_EQ(d->itens.at(0).vDesc, 0.90);
    EXPECT_DOUBLE_EQ(d->vDesc, 0.90);
    EXPECT_DOUBLE_EQ(d->vTotTrib, 8.35);
    ASSERT_EQ(d->pagamentos.size(), 2);
    EXPECT_EQ(descricao_pagamento(d->pagamentos[1].tPag), QStringLiteral("Pagamento Instantâneo (PIX) - Dinâmico"));
    EXPECT_EQ(d->infCpl, QStringLiteral("Obrigado pela preferência"));
    // The acquirer's CNPJ of the card group is not the consumer's nor the emitter's.
    EXPECT_EQ(d->emitCnpj, QStringLiteral("11222333000181"));
    EXPECT_TRUE(d->destCnpj.isEmpty());
    using Linha = std::pair<QString, QString>;
    EXPECT_EQ(LinhasDanfce::totais(*d), (QList<Linha>{{QStringLiteral("Qtde. total de itens"), QStringLiteral("1")},
                                                      {QStringLiteral("Valor total R$"), QStringLiteral("60,90")},
                                                      {QStringLiteral("Desconto R$"), QStringLiteral("-0,90")},
                                                      {QStringLiteral("Valor a Pagar R$"), QStringLiteral("60,00")}}));
}

TEST(LeituraDanfce, RecusaOQueNaoEUmaNfce)
{
    struct Caso {
        const char *nome;
        QByteArray xml;
        const char *erro;
    };
    QByteArray nfe = nfeProcExemplo();
    nfe.replace("<mod>65</mod>", "<mod>55</mod>");
    const Caso casos[] = {
        {"XML cortado", nfeProcExemplo().left(900), "XML da NFC-e inválido"},
        {"outro documento", "<retConsStatServ><cStat>107</cStat></retConsStatServ>", "não contém uma NFC-e"},
        {"modelo 55", nfe, "não é uma NFC-e (modelo 55)"},
    };
    for (const Caso &c : casos) {
        QString erro;
        EXPECT_FALSE(le_danfce(c.xml, &erro)) << c.nome;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro))) << c.nome << ": " << erro.toStdString();
    }
}

TEST(LeituraDanfce, FormasDePagamentoEChave)
{
    const std::tuple<const char *, const char *, const char *> casos[] = {
        {"01", "", "Dinheiro"},
        {"03", "", "Cartão de Crédito"},
        {"04", "", "Cartão de Débito"},
        {"20", "", "Pagamento Instantâneo (PIX) - Estático"},
        {"99", "Crediário da casa", "Crediário da casa"},
        {"99", "", "Outros"},
    };
    for (const auto &[tPag, xPag, esperado] : casos)
        EXPECT_EQ(descricao_pagamento(QString::fromLatin1(tPag), QString::fromUtf8(xPag)), QString::fromUtf8(esperado))
            << tPag;
    EXPECT_EQ(chave_em_grupos(chaveOnline), QStringLiteral("3525 0611 2223 3300 0181 6500 1000 0012 3414 8213 9674"));
}
