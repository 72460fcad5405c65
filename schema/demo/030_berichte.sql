-- Kordavent demo company: the report centre. Folder 900 holds the administration's reports
-- 901-904 (its "Drucken" menu); node 999 is always visible. Each report stores its parameter
-- window as readable XML in dfm (docs/REPORTS.md); non-ASCII characters are written as
-- character references so the text survives any client character set.

INSERT INTO t_lms_report (nr, id, knoten_nr, formular, kurztext)
  VALUES (900, '900', 0, 0, 'Administration');
INSERT INTO t_lms_report (nr, id, knoten_nr, formular, kurztext, langtext, dateiname, datei_datum, dfm)
  VALUES (901, '900.901', 900, 1, 'Account-Liste', 'Alle Benutzer- und Gruppen-Accounts mit Werks- und Vertreterfilter.', 'berichte/account-liste.xml', '01.12.2026 09:00:00', '<reportChild format="1" class="TReportChild" name="ReportChild" caption="Account-Liste" width="520" height="200">
  <control class="TPanel" name="Panel1" x="0" y="0" w="520" h="200"/>
  <control class="TLabel" name="Label1" owner="Panel1" x="16" y="16" w="300" h="18" caption="Liste aller Benutzer- und Gruppen-Accounts"/>
  <control class="TCheckBox" name="NurAktive" owner="Panel1" x="16" y="44" w="220" h="20" caption="nur aktive Accounts" checked="1"/>
  <query class="TOBK_Query" name="OBK_Query1">
    <sql>select nr, acc_name, case acc_typ when 1 then ''Gruppe'' else ''Benutzer'' end as typ, acc_active, acc_werksfilter, acc_vertreterfilter from t_lms_account where (acc_active = 1 or :NURAKTIV = 0)</sql>
    <param name="NURAKTIV"/>
    <ordering>acc_name</ordering>
    <ordering>nr</ordering>
  </query>
  <component class="TDataSource" name="IB_DataSource1" dataset="OBK_Query1"/>
  <component class="TFormStorage" name="FormStorage1"/>
  <reportOption name="RO">
    <line>PA  NURAKTIV:= NurAktive</line>
    <line>SO  OBK_Query1:= ''0''</line>
    <line>SL  Logo:= ''R''</line>
  </reportOption>
<report format="1" name="AccountListe" title="Account-Liste">
  <page size="A4" left="20" top="12" right="15" bottom="12"/>
  <pageHeader name="Kopf" height="24">
    <picture name="Logo" x="0" y="0" w="46" h="16"/>
    <text name="Titel" x="0" y="2" w="120" h="8" size="15" style="bold" color="#1f4e79">Account-Liste</text>
    <text name="Filtertext" x="0" y="11" w="120" h="5" size="8" color="#555555"></text>
    <line name="Kopflinie" x="0" y="18" w="175" h="0" color="#1f4e79" frameWidth="0.4"/>
    <text name="KNr" x="0" y="19" w="15" h="5" size="8.5" style="bold">Nr.</text>
    <text name="KName" x="17" y="19" w="55" h="5" size="8.5" style="bold">Account</text>
    <text name="KTyp" x="74" y="19" w="25" h="5" size="8.5" style="bold">Typ</text>
    <text name="KAktiv" x="101" y="19" w="15" h="5" size="8.5" style="bold">Aktiv</text>
    <text name="KWerk" x="118" y="19" w="15" h="5" size="8.5" style="bold">Werk</text>
    <text name="KVertreter" x="135" y="19" w="40" h="5" size="8.5" style="bold">Vertreterfilter</text>
  </pageHeader>
  <pageFooter name="Fuss" height="8">
    <text name="Seite" x="115" y="2" w="60" h="5" size="8" align="right">Seite [PAGE#] von [TOTALPAGES]</text>
    <text name="Datum" x="0" y="2" w="60" h="5" size="8">[DATE]</text>
  </pageFooter>
  <data name="Zeilen" dataset="OBK_Query1" height="6">
    <text name="FNr" x="0" y="0" w="15" h="5" size="9">[OBK_Query1."NR"]</text>
    <text name="FName" x="17" y="0" w="55" h="5" size="9">[OBK_Query1."ACC_NAME"]</text>
    <text name="FTyp" x="74" y="0" w="25" h="5" size="9">[OBK_Query1."TYP"]</text>
    <text name="FAktiv" x="101" y="0" w="15" h="5" size="9">[OBK_Query1."ACC_ACTIVE"]</text>
    <text name="FWerk" x="118" y="0" w="15" h="5" size="9">[OBK_Query1."ACC_WERKSFILTER"]</text>
    <text name="FVertreter" x="135" y="0" w="40" h="5" size="9">[OBK_Query1."ACC_VERTRETERFILTER"]</text>
  </data>
</report>
</reportChild>');
INSERT INTO t_lms_report (nr, id, knoten_nr, formular, kurztext, langtext, dateiname, datei_datum, dfm)
  VALUES (902, '900.902', 900, 1, 'Objekt-Liste', 'Die Objekte (Modul-Berechtigungen) des Katalogs.', 'berichte/objekt-liste.xml', '01.12.2026 09:00:00', '<reportChild format="1" class="TReportChild" name="ReportChild" caption="Objekt-Liste" width="520" height="200">
  <control class="TPanel" name="Panel1" x="0" y="0" w="520" h="200"/>
  <control class="TLabel" name="Label1" owner="Panel1" x="16" y="16" w="300" h="18" caption="Objekte (Modul-Berechtigungen), ID beginnt mit:"/>
  <control class="TOBK_LookupEdit" name="POLICYID" owner="Panel1" x="16" y="40" w="200" h="22" lookupQuery="OBK_Query1"/>
  <query class="TOBK_Query" name="OBK_Query1">
    <sql>select id, caption, tag, grantable, defaultgrant from t_lms_policy where id starting with :POLICYID order by id</sql>
    <param name="POLICYID" size="40"/>
  </query>
  <component class="TDataSource" name="IB_DataSource1" dataset="OBK_Query1"/>
  <component class="TFormStorage" name="FormStorage1"/>
  <reportOption name="RO">
    <line>PA  POLICYID:= POLICYID</line>
    <line>JU  1:= POLICYID</line>
    <line>LS  Filtertext:= POLICYID</line>
    <line>SL  Logo:= ''R''</line>
  </reportOption>
<report format="1" name="ObjektListe" title="Objekt-Liste">
  <page size="A4" left="20" top="12" right="15" bottom="12"/>
  <pageHeader name="Kopf" height="24">
    <picture name="Logo" x="0" y="0" w="46" h="16"/>
    <text name="Titel" x="0" y="2" w="120" h="8" size="15" style="bold" color="#1f4e79">Objekt-Liste</text>
    <text name="Filtertext" x="0" y="11" w="120" h="5" size="8" color="#555555"></text>
    <line name="Kopflinie" x="0" y="18" w="175" h="0" color="#1f4e79" frameWidth="0.4"/>
    <text name="KId" x="0" y="19" w="35" h="5" size="8.5" style="bold">ID</text>
    <text name="KCaption" x="37" y="19" w="90" h="5" size="8.5" style="bold">Bezeichnung</text>
    <text name="KTag" x="129" y="19" w="15" h="5" size="8.5" style="bold">Modul</text>
    <text name="KAktiv" x="146" y="19" w="14" h="5" size="8.5" style="bold">Aktiv</text>
    <text name="KStd" x="161" y="19" w="14" h="5" size="8.5" style="bold">Std.</text>
  </pageHeader>
  <pageFooter name="Fuss" height="8">
    <text name="Seite" x="115" y="2" w="60" h="5" size="8" align="right">Seite [PAGE#] von [TOTALPAGES]</text>
    <text name="Datum" x="0" y="2" w="60" h="5" size="8">[DATE]</text>
  </pageFooter>
  <data name="Zeilen" dataset="OBK_Query1" height="6">
    <text name="FId" x="0" y="0" w="35" h="5" size="9">[OBK_Query1."ID"]</text>
    <text name="FCaption" x="37" y="0" w="90" h="5" size="9">[OBK_Query1."CAPTION"]</text>
    <text name="FTag" x="129" y="0" w="15" h="5" size="9">[OBK_Query1."TAG"]</text>
    <text name="FAktiv" x="146" y="0" w="14" h="5" size="9">[OBK_Query1."GRANTABLE"]</text>
    <text name="FStd" x="161" y="0" w="14" h="5" size="9">[OBK_Query1."DEFAULTGRANT"]</text>
  </data>
</report>
</reportChild>');
INSERT INTO t_lms_report (nr, id, knoten_nr, formular, kurztext, langtext, dateiname, datei_datum, dfm)
  VALUES (903, '900.903', 900, 1, 'Report-Liste', 'Ordner und Berichte der Berichtszentrale.', 'berichte/report-liste.xml', '01.12.2026 09:00:00', '<reportChild format="1" class="TReportChild" name="ReportChild" caption="Report-Liste" width="520" height="200">
  <control class="TPanel" name="Panel1" x="0" y="0" w="520" h="200"/>
  <control class="TLabel" name="Label1" owner="Panel1" x="16" y="16" w="300" h="18" caption="Knoten der Berichtszentrale:"/>
  <control class="TOBK_ComboBox" name="Art" owner="Panel1" x="16" y="40" w="200" h="22" returnText="1">
    <item>alle Knoten</item>
    <item>nur Ordner</item>
    <item>nur Berichte</item>
  </control>
  <query class="TOBK_Query" name="OBK_Query1">
    <sql>select nr, id, knoten_nr, formular, kurztext, dateiname from t_lms_report where (:ART = 0 or (:ART = 1 and formular = 0) or (:ART = 2 and formular = 1)) order by id</sql>
    <param name="ART"/>
  </query>
  <component class="TDataSource" name="IB_DataSource1" dataset="OBK_Query1"/>
  <component class="TFormStorage" name="FormStorage1"/>
  <reportOption name="RO">
    <line>PA  ART:= Art</line>
    <line>RV  Auswahl:= Art</line>
    <line>LS  Filtertext:= ''[Auswahl]</line>
    <line>SL  Logo:= ''R''</line>
  </reportOption>
<report format="1" name="ReportListe" title="Report-Liste">
  <page size="A4" left="20" top="12" right="15" bottom="12"/>
  <variable name="Auswahl"/>
  <pageHeader name="Kopf" height="24">
    <picture name="Logo" x="0" y="0" w="46" h="16"/>
    <text name="Titel" x="0" y="2" w="120" h="8" size="15" style="bold" color="#1f4e79">Report-Liste</text>
    <text name="Filtertext" x="0" y="11" w="120" h="5" size="8" color="#555555"></text>
    <line name="Kopflinie" x="0" y="18" w="175" h="0" color="#1f4e79" frameWidth="0.4"/>
    <text name="KNr" x="0" y="19" w="15" h="5" size="8.5" style="bold">Nr.</text>
    <text name="KId" x="17" y="19" w="25" h="5" size="8.5" style="bold">ID</text>
    <text name="KKnoten" x="44" y="19" w="15" h="5" size="8.5" style="bold">Knoten</text>
    <text name="KArt" x="61" y="19" w="12" h="5" size="8.5" style="bold">Ber.</text>
    <text name="KText" x="75" y="19" w="60" h="5" size="8.5" style="bold">Kurztext</text>
    <text name="KDatei" x="137" y="19" w="38" h="5" size="8.5" style="bold">Datei</text>
  </pageHeader>
  <pageFooter name="Fuss" height="8">
    <text name="Seite" x="115" y="2" w="60" h="5" size="8" align="right">Seite [PAGE#] von [TOTALPAGES]</text>
    <text name="Datum" x="0" y="2" w="60" h="5" size="8">[DATE]</text>
  </pageFooter>
  <data name="Zeilen" dataset="OBK_Query1" height="6">
    <text name="FNr" x="0" y="0" w="15" h="5" size="9">[OBK_Query1."NR"]</text>
    <text name="FId" x="17" y="0" w="25" h="5" size="9">[OBK_Query1."ID"]</text>
    <text name="FKnoten" x="44" y="0" w="15" h="5" size="9">[OBK_Query1."KNOTEN_NR"]</text>
    <text name="FArt" x="61" y="0" w="12" h="5" size="9">[OBK_Query1."FORMULAR"]</text>
    <text name="FText" x="75" y="0" w="60" h="5" size="9">[OBK_Query1."KURZTEXT"]</text>
    <text name="FDatei" x="137" y="0" w="38" h="5" size="9">[OBK_Query1."DATEINAME"]</text>
  </data>
</report>
</reportChild>');
INSERT INTO t_lms_report (nr, id, knoten_nr, formular, kurztext, langtext, dateiname, datei_datum, dfm)
  VALUES (904, '900.904', 900, 1, 'Einzel-Berechtigung', 'Die einzeln erteilten Berechtigungen je Account.', 'berichte/einzel-berechtigung.xml', '01.12.2026 09:00:00', '<reportChild format="1" class="TReportChild" name="ReportChild" caption="Einzel-Berechtigung" width="520" height="200">
  <control class="TPanel" name="Panel1" x="0" y="0" w="520" h="200"/>
  <control class="TLabel" name="Label1" owner="Panel1" x="16" y="16" w="300" h="18" caption="Account (leer: alle Accounts):"/>
  <control class="TEdit" name="Account" owner="Panel1" x="16" y="40" w="200" h="22"/>
  <query class="TOBK_Query" name="OBK_Query1">
    <sql>select a.acc_name, p.id, p.caption from t_lms_permission pe join t_lms_account a on a.nr = pe.account_nr join t_lms_policy p on p.nr = pe.policy_nr where (a.acc_name = :ACCOUNT or cast(:ACCOUNT as varchar(31)) = '''') order by a.acc_name, p.id</sql>
    <param name="ACCOUNT" size="31"/>
  </query>
  <component class="TDataSource" name="IB_DataSource1" dataset="OBK_Query1"/>
  <component class="TFormStorage" name="FormStorage1"/>
  <reportOption name="RO">
    <line>PA  ACCOUNT:= Account</line>
    <line>JU  1:= Account</line>
    <line>LS  Filtertext:= Account</line>
    <line>SL  Logo:= ''R''</line>
  </reportOption>
<report format="1" name="EinzelBerechtigung" title="Einzel-Berechtigung">
  <page size="A4" left="20" top="12" right="15" bottom="12"/>
  <pageHeader name="Kopf" height="24">
    <picture name="Logo" x="0" y="0" w="46" h="16"/>
    <text name="Titel" x="0" y="2" w="120" h="8" size="15" style="bold" color="#1f4e79">Einzel-Berechtigung</text>
    <text name="Filtertext" x="0" y="11" w="120" h="5" size="8" color="#555555"></text>
    <line name="Kopflinie" x="0" y="18" w="175" h="0" color="#1f4e79" frameWidth="0.4"/>
    <text name="KId" x="10" y="19" w="40" h="5" size="8.5" style="bold">ID</text>
    <text name="KCaption" x="52" y="19" w="120" h="5" size="8.5" style="bold">Bezeichnung</text>
  </pageHeader>
  <pageFooter name="Fuss" height="8">
    <text name="Seite" x="115" y="2" w="60" h="5" size="8" align="right">Seite [PAGE#] von [TOTALPAGES]</text>
    <text name="Datum" x="0" y="2" w="60" h="5" size="8">[DATE]</text>
  </pageFooter>
  <data name="Zeilen" dataset="OBK_Query1" height="6">
    <group condition="OBK_Query1.&quot;ACC_NAME&quot;" repeatHeader="1">
      <groupHeader height="8">
        <text name="Gruppe" x="0" y="1" w="175" h="6" size="10" style="bold" color="#1f4e79">[OBK_Query1."ACC_NAME"]</text>
      </groupHeader>
    </group>
    <text name="FId" x="10" y="0" w="40" h="5" size="9">[OBK_Query1."ID"]</text>
    <text name="FCaption" x="52" y="0" w="120" h="5" size="9">[OBK_Query1."CAPTION"]</text>
  </data>
</report>
</reportChild>');
INSERT INTO t_lms_report (nr, id, knoten_nr, formular, kurztext, langtext)
  VALUES (999, '999', 0, 0, 'Neue Berichte', 'Hier erscheinen neue Berichte, bevor sie einsortiert werden.');

-- Jobs of the central print service, one per status.
INSERT INTO t_psjobs (nr, status, starttime, endtime, settings) VALUES (1, 0, '13.12.2026 08:00:00', '13.12.2026 08:00:00', 'Drucker=Versand1
Bericht=LS
Nr=260001');
INSERT INTO t_psjobs (nr, status, starttime, endtime, settings) VALUES (2, 1, '13.12.2026 08:05:00', '13.12.2026 08:05:02.5', 'Drucker=Versand1
Bericht=WA
Nr=260001');
INSERT INTO t_psjobs (nr, status, starttime, endtime, settings) VALUES (3, 2, '13.12.2026 08:10:00', '13.12.2026 08:10:01', 'Drucker=Buero
Bericht=RE
Nr=260001');
INSERT INTO t_psjobs (nr, status, starttime, endtime, settings) VALUES (4, 3, '13.12.2026 08:15:00', '13.12.2026 08:15:30', 'Drucker=Lager2
Bericht=LL
Nr=4
Fehler=Drucker nicht erreichbar');
INSERT INTO t_psjobs (nr, status, starttime, endtime, settings) VALUES (5, 4, '13.12.2026 08:20:00', '13.12.2026 08:20:04', 'Drucker=Buero
Bericht=901');
