// The NFC-e QR code, version 2: the published worked examples byte for byte.
#include "fiscal/qrcode_nfce.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace orvex;

namespace {

// Checks qrcode_nfce_online and qrcode_nfce_offline against fixed expected texts, and checks that
// any out-of-format parameter yields an empty string. Both take a base URL, the 44-digit access
// key, the environment, the CSC id and csc. The offline form also takes the emission time, the
// total and the digest. The expected texts show "?p=" followed by fields joined by '|', version 2,
// and a final 40-hex check value; csc itself never appears in them.
const QString csc = QStringLiteral("SEU-CODIGO-CSC-CONTRIBUINTE-36-CARACTERES");
const QString exemplo = QStringLiteral("http://www.sefazexemplo.gov.br/nfce/qrcode");
const QString spHomologacao = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");

// 14:00 at UTC−3 in June 2025; only the day of the month reaches the offline text.
QDateTime dia(int d)
{
    return QDateTime(QDate(2025, 6, d), QTime(14, 0), QTimeZone(-3 * 3600));
}

} // namespace

TEST(QrCodeNfce, ExemplosOficiaisEDaAmostra)
{
    struct Caso {
        QString obtido;
        QString esperado;
    };
    // The online form is key|2|environment|id|check. The offline form is
    // key|2|environment|day|total|digest|id|check. The day is two digits (02, 10), the total has
    // two decimals (60.9 becomes 60.90) and the id loses leading zeros ("000001" and "01" both
    // become 1). A base already ending in "?p=" still yields one.
    const Caso casos[] = {
        {qrcode_nfce_online(exemplo, QStringLiteral("28170800156225000131650110000151341562040824"), 1,
                            QStringLiteral("1"), csc),
         QStringLiteral(
             "http://www.sefazexemplo.gov.br/nfce/qrcode?p=28170800156225000131650110000151341562040824|2|1|1|"
             "DC6AE2C2B9A992BE59679AC365E29922DE6B7511")},
        {qrcode_nfce_offline(exemplo, QStringLiteral("28170800156225000131650110000151349562040824"), 1, dia(2), 60.90,
                             QStringLiteral("yzGYhUx1/XYYzksWB+fPR3Qc50c="), QStringLiteral("1"), csc),
         QStringLiteral(
             "http://www.sefazexemplo.gov.br/nfce/qrcode?p=28170800156225000131650110000151349562040824|2|1|02|"
             "60.90|797a4759685578312f5859597a6b7357422b6650523351633530633d|1|"
             "4615A93BB0D7C4E780F8D30EE77EDD5BA55C7D66")},
        {qrcode_nfce_online(spHomologacao, QStringLiteral("35250611222333000181650010000012341482139674"), 2,
                            QStringLiteral("000001"), csc),
         QStringLiteral(
             "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35250611222333000181650010000012341482139674"
             "|2|2|1|ED338E22CA5E1BA9AF0E4107B8505312BC43526E")},
        {qrcode_nfce_offline(spHomologacao + QStringLiteral("?p="),
                             QStringLiteral("35250611222333000181650010000012349482139670"), 2, dia(10), 60.9,
                             QStringLiteral("UReNZ0hjsVqvkLLdMtxqCW9CfMA="), QStringLiteral("01"), csc),
         QStringLiteral(
             "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35250611222333000181650010000012349482139670"
             "|2|2|10|60.90|5552654e5a30686a735671766b4c4c644d74787143573943664d413d|1|"
             "EC85E84C0F3B0C2CA737A5AFEB8BFE8B8BE6A034")},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(c.obtido, c.esperado);
        EXPECT_FALSE(c.obtido.contains(QLatin1String("CONTRIBUINTE"))) << "o CSC nunca vai no QR code";
    }
}

TEST(QrCodeNfce, ParametroForaDoFormatoNaoFazQrCode)
{
    const QString online = QStringLiteral("35250611222333000181650010000012341482139674");
    const QString offline = QStringLiteral("35250611222333000181650010000012349482139670");
    const QString digest = QStringLiteral("UReNZ0hjsVqvkLLdMtxqCW9CfMA=");
    struct Caso {
        const char *descricao;
        QString obtido;
    };
    const Caso casos[] = {
        {"chave de contingência no QR online", qrcode_nfce_online(spHomologacao, offline, 2, QStringLiteral("1"), csc)},
        {"chave normal no QR offline",
         qrcode_nfce_offline(spHomologacao, online, 2, dia(10), 60.9, digest, QStringLiteral("1"), csc)},
        {"chave curta", qrcode_nfce_online(spHomologacao, online.left(43), 2, QStringLiteral("1"), csc)},
        {"ambiente 3", qrcode_nfce_online(spHomologacao, online, 3, QStringLiteral("1"), csc)},
        {"idCSC de 7 dígitos", qrcode_nfce_online(spHomologacao, online, 2, QStringLiteral("1234567"), csc)},
        {"idCSC zero", qrcode_nfce_online(spHomologacao, online, 2, QStringLiteral("000000"), csc)},
        {"sem CSC", qrcode_nfce_online(spHomologacao, online, 2, QStringLiteral("1"), QString())},
        {"digest curto",
         qrcode_nfce_offline(spHomologacao, offline, 2, dia(10), 60.9, digest.left(27), QStringLiteral("1"), csc)},
        {"sem data de emissão",
         qrcode_nfce_offline(spHomologacao, offline, 2, QDateTime(), 60.9, digest, QStringLiteral("1"), csc)},
    };
    // Each malformed case yields an empty string, not a partial text.
    for (const Caso &c : casos)
        EXPECT_EQ(c.obtido, QString()) << c.descricao;
}
