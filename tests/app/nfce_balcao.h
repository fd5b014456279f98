#pragma once

// The NFC-e at the counter through the real windows, against the authoriser's
// stand-in over mutual TLS: "N" after the sale (authorised, printed, the
// drawer kicked), a rejection that leaves "N" usable, the authoriser down
// (offline, the red panel, one click when it is back), the automatic
// emission and "I" for an older sale. The same on both engines.
#include "execucao_terminal.h"

#include "fiscal/certificado_teste.h"
#include "fiscal/registro_nfce.h"
#include "sale/frmfimvenda.h"
#include "sim/sefaz_teste.h"

#include <QElapsedTimer>
#include <QPushButton>

namespace orvex::teste {

// The shop's fiscal data and, on the terminal, the test certificate, the
// stand-in as its authoriser and the DANFCe as receipt-printer bytes. Sales
// pay with the products of preparaVendaCompleta.
inline void preparaNfceBalcao(const Banco &loja, const Banco &local, const SefazTeste &sefaz)
{
    ASSERT_TRUE(loja.executa(QStringLiteral("UPDATE sistema SET razao = 'EMPRESA EXEMPLO LTDA', cnpj = ?, "
                                            "ie = '111111111119', uf = 'SP', cidade = 'Campinas', endereco = 'RUA A', "
                                            "nro = '1', bairro = 'CENTRO', cep = '13010100'"),
                             {cnpjTeste}));
    ASSERT_TRUE(loja.executa(QStringLiteral("INSERT INTO cidades (id, codigouf, uf, codigo, cidade) VALUES "
                                            "('3509502', '35', 'SP', 1, 'Campinas')")));
    ASSERT_TRUE(loja.executa(QStringLiteral("INSERT INTO confignf (operacao, crt, NFCE_sem_ST_Cfop, NFCE_sem_ST_Cst, "
                                            "NFCE_token, NFCE_id_token, NFCE_Emitir_Contingencia) VALUES (0, 0, '102', "
                                            "'102', 'CSC0DE0TESTE00000000000000000000000', '000001', ?)"),
                             {true}));
    ASSERT_TRUE(loja.executa(QStringLiteral("INSERT INTO cliente (codigo, nome) SELECT 1, 'CONSUMIDOR FINAL' "
                                            "WHERE NOT EXISTS (SELECT 1 FROM cliente WHERE codigo = 1)")));
    ASSERT_TRUE(local.executa(QStringLiteral("INSERT INTO iescpos (descricao, gaveta, largura) VALUES ('GAVETA', "
                                             "'27#112#0#25#250', 48)")));
    ASSERT_TRUE(local.executa(
        QStringLiteral("UPDATE path SET OX_Imprimir_Cupom_Automatico = ?, OX_Impressora_modelo = "
                       "(SELECT MAX(codigo) FROM iescpos), NFCE_Modelo_de_DANFCE = 2, NFCE_Nome_impressora_padrao = "
                       "'captura', tipo_certificado = 1, Pasta_arquivo_PFX = ?, Senha_Certificado_PFX = ?, "
                       "NFCe_URL_Base = ?, NFCe_CA_Autorizador = ?"),
        {false, certificado_teste().pfx, certificado_teste().senha, QStringLiteral("https://127.0.0.1:%1").arg(sefaz.porta()),
         sefaz.ac()}));
}

// The jobs the printer got whose names contain `trabalho`.
inline int trabalhos(const QString &pasta, const QString &trabalho)
{
    return QDir(QDir(pasta).filePath(QStringLiteral("impressos"))).entryList({u'*' + trabalho + u'*'}, QDir::Files).size();
}

// The consumer's document typed (or none) and Enter in its field.
inline Roteiro::Acao cpf(const QString &documento = {})
{
    return [documento](QWidget *dlg) {
        auto *campo = dlg->findChild<QLineEdit *>(QStringLiteral("edtcpf"));
        QTest::keyClicks(campo, documento);
        QTest::keyClick(campo, Qt::Key_Return);
    };
}

// The documents window's keys, then Esc; off the script's own turn, so that
// it can answer the dialogs they open.
inline Roteiro::Acao teclas(QList<Qt::Key> lista)
{
    return [lista](QWidget *dlg) {
        QTimer::singleShot(0, dlg, [dlg, lista] {
            for (const Qt::Key k : lista)
                QTest::keyClick(dlg, k);
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
    };
}

// Esc once `pronto` holds (or after 20 s), without holding up the window's own work meanwhile.
inline Roteiro::Acao escQuando(std::function<bool()> pronto)
{
    return [pronto](QWidget *dlg) {
        auto *espera = new QTimer(dlg);
        QElapsedTimer desde;
        desde.start();
        QObject::connect(espera, &QTimer::timeout, dlg, [dlg, espera, desde, pronto] {
            if (!pronto() && desde.elapsed() < 20000)
                return;
            espera->stop();
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        espera->start(20);
    };
}

// A sale of one cable paid in cash through the windows; `documentos` answers
// the documents window and closes it.
inline void vendeUmCabo(Execucao &e, Roteiro::Acao documentos, Roteiro *depois = nullptr)
{
    QLineEdit *produto = e.janela.campoProduto();
    QTest::keyClicks(produto, QStringLiteral("7894900011517"));
    QTest::keyClick(produto, Qt::Key_Return);
    Roteiro venda;
    venda.ignora(QStringLiteral("frmespera"));
    // The consumer's document is asked once per sale; Enter on an empty one goes without.
    venda.sempre(QStringLiteral("frmcpfcupom"), cpf());
    venda.quando(QStringLiteral("frmfimg"), [](QWidget *dlg) {
        QLineEdit *valor = dlg->findChild<QLineEdit *>(QStringLiteral("edtpgto"));
        valor->selectAll();
        QTest::keyClicks(valor, QStringLiteral("10d"));
        QTest::keyClick(dlg, Qt::Key_F12);
    });
    venda.quando(QStringLiteral("frmfimvenda"), documentos);
    if (depois)
        venda.segue(*depois);
    venda.comeca();
    QTest::keyClick(produto, Qt::Key_F5);
    EXPECT_TRUE(venda.cumprido());
}

inline void nfceNoBalcao(Execucao &e, const QString &pasta, SefazTeste &sefaz)
{
    const Banco &loja = e.dm.banco();
    auto valor = [&loja](const QString &sql, const QVariantList &valores = {}) {
        auto q = loja.consulta(sql, valores);
        return q && q->next() ? q->value(0) : QVariant();
    };
    auto transmitida = [&](int venda) {
        return valor(QStringLiteral("SELECT n.NFCe_Transmitida FROM nfce n JOIN cupom c ON c.nfce_numero = n.nfce_numero "
                                    "WHERE c.numero = ?"),
                     {venda})
            .toBool();
    };

    // "N": authorised, the DANFCe printed with the drawer's kick (the first
    // document of a cash sale); a second "N" is refused.
    // The consumer gives a CPF, which the document carries.
    QString segunda;
    Roteiro alerta;
    alerta.quando(QStringLiteral("frmcpfcupom"), cpf(QStringLiteral("123.456.789-09")));
    alerta.quando(QStringLiteral("frmalerta"), guardaEResponde(&segunda, Qt::Key_Return));
    vendeUmCabo(e, teclas({Qt::Key_N, Qt::Key_N}), &alerta);
    EXPECT_TRUE(transmitida(1));
    EXPECT_EQ(segunda, QStringLiteral("A NFCe deste movimento já foi emitida !"));
    EXPECT_EQ(trabalhos(pasta, QStringLiteral("DANFCE")), 1);
    EXPECT_EQ(trabalhos(pasta, QStringLiteral("Comando")), 1);
    const QString chave = valor(QStringLiteral("SELECT nfce_chave FROM nfce WHERE NFCE_Numero_da_Venda = 1")).toString();
    // The authorised document kept in the data folder (through the file server in remote mode).
    const auto xml = e.arquivos->recebe_texto(pasta_xml_nfce(e.dm.pasta_dados()), chave + QStringLiteral(".xml"));
    ASSERT_TRUE(xml.has_value());
    EXPECT_TRUE(xml->contains(QStringLiteral("<dest><CPF>12345678909</CPF>")));
    EXPECT_TRUE(xml->contains(QStringLiteral("<protNFe")));
    EXPECT_EQ(valor(QStringLiteral("SELECT nfce_cpf_cnpj FROM cupom WHERE numero = 1")).toString(), QStringLiteral("12345678909"));

    // Rejected once: the alert with the authority's answer, and "N" works again with the same number.
    sefaz.controla(QStringLiteral("/roteiro"), "autorizacao=225");
    QString rejeicao;
    Roteiro falha;
    falha.quando(QStringLiteral("frmalerta2"), [&rejeicao](QWidget *dlg) {
        for (QLabel *l : dlg->findChildren<QLabel *>())
            rejeicao += l->text() + u'\n';
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    vendeUmCabo(e, teclas({Qt::Key_N, Qt::Key_N}), &falha);
    EXPECT_TRUE(rejeicao.contains(QStringLiteral("Não foi possível transmitir a NFCe"))) << rejeicao.toStdString();
    EXPECT_TRUE(transmitida(2));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM nfce WHERE NFCE_Numero_da_Venda = 2")).toInt(), 1);

    // The authoriser down: issued offline and printed; the red panel; back, one click transmits it.
    sefaz.controla(QStringLiteral("/fora"));
    vendeUmCabo(e, teclas({Qt::Key_N}));
    EXPECT_TRUE(valor(QStringLiteral("SELECT NFCE_Emitida_em_Contingencia FROM nfce WHERE NFCE_Numero_da_Venda = 3")).toBool());
    EXPECT_FALSE(transmitida(3));
    EXPECT_TRUE(e.janela.painelContingenciaVisivel());
    sefaz.controla(QStringLiteral("/volta"));
    Roteiro pendencias;
    pendencias.ignora(QStringLiteral("frmespera"));
    pendencias.comeca();
    e.janela.findChild<QPushButton *>(QStringLiteral("pn_contingencias"))->click();
    EXPECT_TRUE(transmitida(3));
    EXPECT_FALSE(e.janela.painelContingenciaVisivel());

    // Automatic after the sale, with nothing typed; the second copy offered and printed.
    ASSERT_TRUE(e.dm.local().executa(QStringLiteral("UPDATE path SET OX_Emitir_NFCe_Automatico = ?, nfce_segunda_via = ?"),
                                     {true, true}));
    e.dm.relePath();
    const int danfces = trabalhos(pasta, QStringLiteral("DANFCE"));
    QString outraVia;
    Roteiro via; // the question may come before the script sees the documents window
    via.sempre(QStringLiteral("frmalerta"), guardaEResponde(&outraVia, Qt::Key_Return));
    vendeUmCabo(e, escQuando([&] { return trabalhos(pasta, QStringLiteral("DANFCE")) >= danfces + 2; }), &via);
    EXPECT_TRUE(transmitida(4));
    EXPECT_EQ(outraVia, QStringLiteral("Deseja imprimir outra via?"));
    EXPECT_EQ(trabalhos(pasta, QStringLiteral("DANFCE")), danfces + 2);
    ASSERT_TRUE(e.dm.local().executa(QStringLiteral("UPDATE path SET OX_Emitir_NFCe_Automatico = ?, nfce_segunda_via = ?"),
                                     {false, false}));
    e.dm.relePath();

    // "I" for an older sale: refused when it has its NFC-e; otherwise emitted, its lines marked, the window closed.
    vendeUmCabo(e, teclas({}));
    ASSERT_TRUE(valor(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero = 5")).isNull());
    for (const int venda : {1, 5}) {
        QString recusa;
        Roteiro antiga;
        antiga.ignora(QStringLiteral("frmespera"));
        antiga.sempre(QStringLiteral("frmcpfcupom"), cpf());
        antiga.quando(QStringLiteral("frmfimvenda"), [venda](QWidget *dlg) {
            QTimer::singleShot(0, dlg, [dlg, venda] {
                QTest::keyClick(dlg, Qt::Key_I);
                if (venda == 1)
                    QTest::keyClick(dlg, Qt::Key_Escape);
            });
        });
        if (venda == 1)
            antiga.quando(QStringLiteral("frmalerta"), guardaEResponde(&recusa, Qt::Key_Return));
        antiga.comeca();
        frmfimvenda::mostra(*e.terminal, e.programa.janelas().extrasDocumentos(), venda, std::nullopt, false, &e.janela);
        EXPECT_TRUE(antiga.cumprido()) << venda;
        if (venda == 1) {
            EXPECT_EQ(recusa, QStringLiteral("Já foi emitida NFCe para esta receita !"));
        }
    }
    EXPECT_TRUE(transmitida(5));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom1 WHERE numero = 5 AND tem_nfce IS TRUE AND nfce_numero = "
                                   "(SELECT nfce_numero FROM cupom WHERE numero = 5)"))
                  .toInt(),
              1);

    // Five sales, five documents, each number once.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(DISTINCT nfce_numero) FROM nfce WHERE NFCe_Transmitida IS TRUE")).toInt(), 5);

    // Denied: the alert, and the denied document's own row marked; no other row.
    sefaz.controla(QStringLiteral("/roteiro"), "autorizacao=110");
    Roteiro denegada;
    denegada.quando(QStringLiteral("frmalerta2"), tecla(Qt::Key_Return));
    vendeUmCabo(e, teclas({Qt::Key_N}), &denegada);
    EXPECT_TRUE(valor(QStringLiteral("SELECT NFCe_Denegada FROM nfce WHERE NFCE_Numero_da_Venda = 6")).toBool());
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM nfce WHERE NFCe_Denegada IS TRUE")).toInt(), 1);
}

} // namespace orvex::teste
