<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="en">
<context>
    <name>DownloadPlan</name>
    <message>
        <source>default row %1</source>
        <translation>riga predefinita %1</translation>
    </message>
    <message>
        <source>row %1</source>
        <translation>riga %1</translation>
    </message>
    <message>
        <source>packet %1 of page %2 of area %3</source>
        <translation>pacchetto %1 della pagina %2 dell&apos;area %3</translation>
    </message>
</context>
<context>
    <name>DownloadSteps</name>
    <message>
        <source>%1 could not be opened, so the search for the programmer stops here and the program ends.</source>
        <translation>Non è stato possibile aprire %1, quindi la ricerca del programmatore si ferma qui e il programma termina.</translation>
    </message>
    <message>
        <source>Could not send the command &quot;%1&quot; to %2.</source>
        <translation>Non è stato possibile inviare il comando &quot;%1&quot; a %2.</translation>
    </message>
    <message>
        <source>The only serial port, %1, did not answer as the programmer.</source>
        <translation>L&apos;unica porta seriale, %1, non ha risposto come il programmatore.</translation>
    </message>
    <message>
        <source>None of the %1 serial ports answered as the programmer.</source>
        <translation>Nessuna delle %1 porte seriali ha risposto come il programmatore.</translation>
    </message>
    <message>
        <source>Sent %1 writes to the programmer on %2. The programmer does not confirm what it received.</source>
        <translation>Inviate %1 scritture al programmatore su %2. Il programmatore non conferma ciò che ha ricevuto.</translation>
    </message>
    <message>
        <source>%1 %2 of %3 writes had gone out before it. The port is now closed: check the programmer and its cable, press &quot;Connessione Hardware&quot; to connect again, then load the file and start the download again.</source>
        <translation>%1 Prima erano uscite %2 scritture su %3. Ora la porta è chiusa: controlla il programmatore e il suo cavo, premi &quot;Connessione Hardware&quot; per ricollegarti, poi carica il file e riavvia lo scaricamento.</translation>
    </message>
</context>
<context>
    <name>ImageFile</name>
    <message>
        <source>cannot read: %1</source>
        <translation>impossibile leggere: %1</translation>
    </message>
    <message>
        <source>an Intel HEX record: the file is Intel HEX, not Motorola S-records; convert it with srec_cat IN.hex -intel -o OUT.mot -address-length=3</source>
        <translation>un record Intel HEX: il file è in formato Intel HEX, non in S-record Motorola; convertilo con srec_cat IN.hex -intel -o OUT.mot -address-length=3</translation>
    </message>
    <message>
        <source>not an S-record: the line begins with %1, not with S and a record type 0-9</source>
        <translation>non è un S-record: la riga inizia con %1, non con S e un tipo di record 0-9</translation>
    </message>
    <message>
        <source>S4 is not a record type of S-record files</source>
        <translation>S4 non è un tipo di record dei file S-record</translation>
    </message>
    <message>
        <source>line longer than %1 characters: no S-record line is longer than 514</source>
        <translation>riga più lunga di %1 caratteri: nessuna riga S-record supera i 514</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1, riga %2: %3</translation>
    </message>
    <message>
        <source>cannot open: %1</source>
        <translation>impossibile aprire: %1</translation>
    </message>
    <message>
        <source>is a directory, not a file</source>
        <translation>è una cartella, non un file</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>il file è vuoto</translation>
    </message>
    <message>
        <source>a UTF-16 text file; save it as plain ASCII text</source>
        <translation>un file di testo UTF-16; salvalo come semplice testo ASCII</translation>
    </message>
</context>
<context>
    <name>LoadReport</name>
    <message>
        <source>only the first two runs of consecutive records are loaded</source>
        <translation>si caricano solo le prime due sequenze di record consecutivi</translation>
    </message>
    <message>
        <source>only the first nine records of 0xFD00-0xFFFF are loaded</source>
        <translation>si caricano solo i primi nove record di 0xFD00-0xFFFF</translation>
    </message>
    <message>
        <source>an area that starts at address 0 is not downloaded</source>
        <translation>un&apos;area che inizia all&apos;indirizzo 0 non viene scaricata</translation>
    </message>
    <message>
        <source>a later record of 0xFD00-0xFFFF writes the same addresses</source>
        <translation>un record successivo di 0xFD00-0xFFFF scrive gli stessi indirizzi</translation>
    </message>
    <message>
        <source>a later record of 0xFD00-0xFFFF that reaches past 0xFFFF takes their place at the start of area 2</source>
        <translation>un record successivo di 0xFD00-0xFFFF che va oltre 0xFFFF prende il loro posto all&apos;inizio dell&apos;area 2</translation>
    </message>
    <message>
        <source>the first line of a file is its header and is never loaded</source>
        <translation>la prima riga di un file è la sua intestazione e non viene mai caricata</translation>
    </message>
    <message>
        <source>an area in the first 256-byte page is not downloaded: the device would be told its page starts at address 0, which marks an absent area</source>
        <translation>un&apos;area nella prima pagina di 256 byte non viene scaricata: al dispositivo verrebbe detto che la sua pagina inizia all&apos;indirizzo 0, che indica un&apos;area assente</translation>
    </message>
    <message>
        <source>run from %1</source>
        <translation>sequenza da %1</translation>
    </message>
    <message>
        <source>record at %1</source>
        <translation>record a %1</translation>
    </message>
    <message>
        <source>bytes of the record at %1</source>
        <translation>byte del record a %1</translation>
    </message>
    <message>
        <source>bytes above 0xFFFF of the record at %1</source>
        <translation>byte oltre 0xFFFF del record a %1</translation>
    </message>
    <message>
        <source>S0 records hold a header, not firmware</source>
        <translation>i record S0 contengono un&apos;intestazione, non firmware</translation>
    </message>
    <message>
        <source>only S2 records (24-bit addresses) are downloaded; convert the file with: srec_cat IN.mot -o OUT.mot -address-length=3</source>
        <translation>si scaricano solo i record S2 (indirizzi a 24 bit); converti il file con: srec_cat IN.mot -o OUT.mot -address-length=3</translation>
    </message>
    <message>
        <source>%1 records hold a record count, not firmware</source>
        <translation>i record %1 contengono un conteggio di record, non firmware</translation>
    </message>
    <message>
        <source>S7 records hold a start address, not firmware; S7 ends files of S3 records, so in a file without them it may be a damaged S2 record</source>
        <translation>i record S7 contengono un indirizzo di avvio, non firmware; S7 chiude i file di record S3, quindi in un file senza di essi può essere un record S2 danneggiato</translation>
    </message>
    <message>
        <source>%1 records hold a start address, not firmware</source>
        <translation>i record %1 contengono un indirizzo di avvio, non firmware</translation>
    </message>
    <message>
        <source>%1 record (line %2)</source>
        <translation>record %1 (riga %2)</translation>
    </message>
    <message>
        <source>%1 %2 records (lines %3-%4)</source>
        <translation>%1 record %2 (righe %3-%4)</translation>
    </message>
    <message>
        <source>Passed over: %1: %2</source>
        <translation>Saltato: %1: %2</translation>
    </message>
    <message>
        <source>Not loaded: %1, %2: %3</source>
        <translation>Non caricato: %1, %2: %3</translation>
    </message>
    <message>
        <source>Programmed elsewhere: the run from %1 (line %2), %3, follows the bytes above 0xFFFF of the record on line %4 directly, so it is programmed from %5, not from %1 as the file gives</source>
        <translation>Programmato altrove: la sequenza da %1 (riga %2), %3, segue direttamente i byte oltre 0xFFFF del record alla riga %4, quindi viene programmata da %5, non da %1 come indica il file</translation>
    </message>
    <message>
        <source>Sent twice: %1-%2 (%3 address) are in area %4 and in area %5, with different bytes at %6 of them, from %7; area %5 is sent after area %4, so the device keeps area %5&apos;s bytes there</source>
        <translation>Inviato due volte: %1-%2 (%3 indirizzo) stanno nell&apos;area %4 e nell&apos;area %5, con byte diversi in %6 di essi, da %7; l&apos;area %5 viene inviata dopo l&apos;area %4, quindi lì il dispositivo tiene i byte dell&apos;area %5</translation>
    </message>
    <message>
        <source>Sent twice: %1-%2 (%3 addresses) are in area %4 and in area %5, with different bytes at %6 of them, from %7; area %5 is sent after area %4, so the device keeps area %5&apos;s bytes there</source>
        <translation>Inviato due volte: %1-%2 (%3 indirizzi) stanno nell&apos;area %4 e nell&apos;area %5, con byte diversi in %6 di essi, da %7; l&apos;area %5 viene inviata dopo l&apos;area %4, quindi lì il dispositivo tiene i byte dell&apos;area %5</translation>
    </message>
    <message>
        <source>No end record: the file has no S7, S8 or S9 record, nor a record count of all its data records, after its last data record (line %1), so it may have been cut short: check that the whole file was copied</source>
        <translation>Nessun record di fine: il file non ha un record S7, S8 o S9, né un conteggio di tutti i suoi record di dati, dopo il suo ultimo record di dati (riga %1), quindi potrebbe essere stato troncato: controlla che il file sia stato copiato per intero</translation>
    </message>
    <message>
        <source>No end record: the file has no S7, S8 or S9 record, nor a record count of all its data records, so it may have been cut short: check that the whole file was copied</source>
        <translation>Nessun record di fine: il file non ha un record S7, S8 o S9, né un conteggio di tutti i suoi record di dati, quindi potrebbe essere stato troncato: controlla che il file sia stato copiato per intero</translation>
    </message>
    <message>
        <source>the image&apos;s own bytes there</source>
        <translation>i byte dell&apos;immagine stessa in quel punto</translation>
    </message>
    <message>
        <source>0xFF, as in an erased page</source>
        <translation>0xFF, come in una pagina cancellata</translation>
    </message>
    <message>
        <source>%1 of them the image&apos;s own bytes there, the rest 0xFF, as in an erased page</source>
        <translation>%1 di essi i byte dell&apos;immagine stessa in quel punto, il resto 0xFF, come in una pagina cancellata</translation>
    </message>
    <message>
        <source>Padded: area %1 begins at %2, inside a 256-byte page, and the device learns only the page; so it is sent from %3, with %4 before its first byte (%5), and every byte lands at its own address</source>
        <translation>Riempito: l&apos;area %1 inizia a %2, all&apos;interno di una pagina di 256 byte, e il dispositivo riceve solo la pagina; quindi viene inviata da %3, con %4 prima del suo primo byte (%5), e ogni byte finisce al proprio indirizzo</translation>
    </message>
    <message>
        <source>Area %1: start %2, %3, %4 page</source>
        <translation>Area %1: inizio %2, %3, %4 pagina</translation>
    </message>
    <message>
        <source>Area %1: start %2, %3, %4 pages</source>
        <translation>Area %1: inizio %2, %3, %4 pagine</translation>
    </message>
    <message>
        <source>Not loaded: %1 (line %2), %3: %4</source>
        <translation>Non caricato: %1 (riga %2), %3: %4</translation>
    </message>
    <message>
        <source>Not loaded: %1 more pieces, %2</source>
        <translation>Non caricati: altri %1 pezzi, %2</translation>
    </message>
    <message>
        <source>No data was loaded: none of the file&apos;s S2 data can be downloaded.</source>
        <translation>Nessun dato caricato: nessuno dei dati S2 del file si può scaricare.</translation>
    </message>
    <message>
        <source>No data was loaded: the file holds no S2 record to download.</source>
        <translation>Nessun dato caricato: il file non contiene alcun record S2 da scaricare.</translation>
    </message>
</context>
<context>
    <name>OpenFailure</name>
    <message>
        <source>The device does not exist: the programmer may have been unplugged.</source>
        <translation>Il dispositivo non esiste: il programmatore potrebbe essere stato scollegato.</translation>
    </message>
    <message>
        <source>This is not a serial port: name the programmer&apos;s serial device, such as /dev/ttyUSB0.</source>
        <translation>Questa non è una porta seriale: indica il dispositivo seriale del programmatore, come /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>Permission denied: add your user to the &apos;dialout&apos; group (sudo usermod -aG dialout $USER), then log out and in again.</source>
        <translation>Permesso negato: aggiungi il tuo utente al gruppo &apos;dialout&apos; (sudo usermod -aG dialout $USER), poi esci e rientra nella sessione.</translation>
    </message>
    <message>
        <source>The port is held by another program (another qz20, a terminal program, ModemManager). Close it and try again.</source>
        <translation>La porta è occupata da un altro programma (un altro qz20, un programma di terminale, ModemManager). Chiudilo e riprova.</translation>
    </message>
    <message>
        <source>%1: cannot be opened.</source>
        <translation>%1: non si può aprire.</translation>
    </message>
    <message>
        <source>%1: held by another program: %2.</source>
        <translation>%1: occupata da un altro programma: %2.</translation>
    </message>
    <message>
        <source>%1: %2; held by another program: %3.</source>
        <translation>%1: %2; occupata da un altro programma: %3.</translation>
    </message>
</context>
<context>
    <name>OperatorCommands</name>
    <message>
        <source>The loaded file holds no data that can be downloaded (see the details of &quot;File Corretto&quot;). Nothing was sent.</source>
        <translation>Il file caricato non contiene dati che si possano scaricare (vedi i dettagli di &quot;File Corretto&quot;). Non è stato inviato nulla.</translation>
    </message>
    <message>
        <source>An area before a present area is absent, so the programmer would receive the rows and packets of the wrong areas. Nothing was sent.</source>
        <translation>Un&apos;area che precede un&apos;area presente è assente, quindi il programmatore riceverebbe le righe e i pacchetti delle aree sbagliate. Non è stato inviato nulla.</translation>
    </message>
    <message>
        <source>A download is running; load the file when it ends.</source>
        <translation>È in corso uno scaricamento; carica il file quando finisce.</translation>
    </message>
    <message>
        <source>a download is running</source>
        <translation>è in corso uno scaricamento</translation>
    </message>
</context>
<context>
    <name>OperatorText</name>
    <message>
        <source>Sent, but the board is not on record: call the line&apos;s supervisor</source>
        <translation>Inviato, ma la scheda non è nel registro: chiama il responsabile di linea</translation>
    </message>
    <message>
        <source>This firmware cannot be sent, nothing was sent: call the line&apos;s supervisor</source>
        <translation>Questo firmware non si può inviare, non è stato inviato nulla: chiama il responsabile di linea</translation>
    </message>
    <message>
        <source>The log cannot be written, so nothing was sent: call the line&apos;s supervisor</source>
        <translation>Il registro non si può scrivere, quindi non è stato inviato nulla: chiama il responsabile di linea</translation>
    </message>
    <message>
        <source>The programmer is not answering: check its USB cable, then %1</source>
        <translation>Il programmatore non risponde: controlla il cavo USB, poi %1</translation>
    </message>
    <message>
        <source>The programmer stopped taking the download: check that it is plugged in, then %1</source>
        <translation>Il programmatore ha smesso di ricevere: controlla che sia collegato, poi %1</translation>
    </message>
    <message>
        <source>The programmer&apos;s port cannot be opened: check its USB cable, then %1</source>
        <translation>La porta del programmatore non si apre: controlla il cavo USB, poi %1</translation>
    </message>
    <message>
        <source>rescan the board</source>
        <translation>riscansiona la scheda</translation>
    </message>
    <message>
        <source>press Retry</source>
        <translation>premi Riprova</translation>
    </message>
    <message>
        <source>The round was stopped and the board holds part of the firmware: %1 to send it again</source>
        <translation>Il ciclo è stato fermato e la scheda ha solo parte del firmware: %1 per inviarlo di nuovo</translation>
    </message>
</context>
<context>
    <name>PortHolders</name>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 e altri %2</translation>
    </message>
    <message>
        <source>a process</source>
        <translation>un processo</translation>
    </message>
    <message>
        <source>%1 (pid %2, this program)</source>
        <translation>%1 (pid %2, questo programma)</translation>
    </message>
</context>
<context>
    <name>ProgrammerProbe</name>
    <message>
        <source>missing</source>
        <translation>assente</translation>
    </message>
    <message>
        <source>programmer</source>
        <translation>programmatore</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>nessuna risposta</translation>
    </message>
    <message>
        <source>another device (%1 bytes of answer)</source>
        <translation>un altro dispositivo (%1 byte di risposta)</translation>
    </message>
    <message>
        <source>cannot be opened: %1</source>
        <translation>non si può aprire: %1</translation>
    </message>
    <message>
        <source>&quot;V&quot; could not be written</source>
        <translation>non è stato possibile scrivere &quot;V&quot;</translation>
    </message>
</context>
<context>
    <name>ReasonLine</name>
    <message>
        <source>Sent</source>
        <translation>Inviato</translation>
    </message>
    <message>
        <source>Write failed</source>
        <translation>Scrittura fallita</translation>
    </message>
    <message>
        <source>No programmer</source>
        <translation>Nessun programmatore</translation>
    </message>
    <message>
        <source>Port error</source>
        <translation>Errore della porta</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Rifiutato</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Fermato</translation>
    </message>
    <message>
        <source>Not on record</source>
        <translation>Non registrato</translation>
    </message>
    <message>
        <source>after 1 write</source>
        <translation>dopo 1 scrittura</translation>
    </message>
    <message>
        <source>after %1 writes</source>
        <translation>dopo %1 scritture</translation>
    </message>
</context>
<context>
    <name>RecentDownloads</name>
    <message>
        <source>slot %1</source>
        <translation>posto %1</translation>
    </message>
    <message>
        <source>board %1</source>
        <translation>scheda %1</translation>
    </message>
    <message>
        <source>started</source>
        <translation>iniziato</translation>
    </message>
    <message>
        <source>sent</source>
        <translation>inviato</translation>
    </message>
    <message>
        <source>rejected</source>
        <translation>scartata</translation>
    </message>
</context>
<context>
    <name>RoundRunner</name>
    <message>
        <source>slot %1</source>
        <translation>posto %1</translation>
    </message>
    <message>
        <source>slot %1 (%2)</source>
        <translation>posto %1 (%2)</translation>
    </message>
    <message>
        <source>%1 holds a board without a label</source>
        <translation>%1 ha una scheda senza etichetta</translation>
    </message>
    <message>
        <source>%1 holds board %2</source>
        <translation>%1 ha la scheda %2</translation>
    </message>
    <message>
        <source>Rescan a board to try it again, or reject it</source>
        <translation>Scansiona di nuovo una scheda per riprovarla, oppure scartala</translation>
    </message>
    <message>
        <source>Retry a board, or reject it</source>
        <translation>Riprova una scheda, oppure scartala</translation>
    </message>
    <message>
        <source>Failed and held: %1. %2 (%3); no new board starts before.</source>
        <translation>Fallite e trattenute: %1. %2 (%3); prima non parte nessuna scheda nuova.</translation>
    </message>
    <message>
        <source>No board to start: scan the boards&apos; labels first, one per slot.</source>
        <translation>Nessuna scheda da avviare: scansiona prima le etichette delle schede, una per posto.</translation>
    </message>
    <message>
        <source>No failed board is held: nothing to retry.</source>
        <translation>Nessuna scheda fallita trattenuta: niente da riprovare.</translation>
    </message>
    <message>
        <source>No failed board is held: nothing to reject.</source>
        <translation>Nessuna scheda fallita trattenuta: niente da scartare.</translation>
    </message>
    <message>
        <source>The rejection of %1&apos;s board could not be put on record, so the slot still holds it: %2</source>
        <translation>Lo scarto della scheda di %1 non si è potuto registrare, quindi il posto la trattiene ancora: %2</translation>
    </message>
    <message>
        <source>The rejection of %1&apos;s board %2 could not be put on record, so the slot still holds it: %3</source>
        <translation>Lo scarto della scheda %2 di %1 non si è potuto registrare, quindi il posto la trattiene ancora: %3</translation>
    </message>
    <message>
        <source>The next label goes to %1.</source>
        <translation>La prossima etichetta va a %1.</translation>
    </message>
    <message>
        <source>There is no slot %1: the station has %2 slots.</source>
        <translation>Il posto %1 non esiste: la stazione ha %2 posti.</translation>
    </message>
    <message>
        <source>Board %1 is already on %2: the same label twice is refused and goes on no slot.</source>
        <translation>La scheda %1 è già su %2: la stessa etichetta due volte è rifiutata e non va su nessun posto.</translation>
    </message>
    <message>
        <source>Every slot holds a board: board %1 goes on no slot. Start the round, or pick a slot (#N) first.</source>
        <translation>Ogni posto ha una scheda: la scheda %1 non va su nessun posto. Avvia il ciclo, o scegli prima un posto (#N).</translation>
    </message>
    <message>
        <source>%1 holds a failed board: retry or reject it first; board %2 goes on no slot.</source>
        <translation>%1 ha una scheda fallita: riprovala o scartala prima; la scheda %2 non va su nessun posto.</translation>
    </message>
    <message>
        <source>%1 is sending; board %2 goes on no slot.</source>
        <translation>%1 sta inviando; la scheda %2 non va su nessun posto.</translation>
    </message>
    <message>
        <source>Board %1 is taken off %2.</source>
        <translation>La scheda %1 è tolta da %2.</translation>
    </message>
    <message>
        <source>No label waits for Start: nothing to take back.</source>
        <translation>Nessuna etichetta attende Avvia: niente da ritirare.</translation>
    </message>
    <message>
        <source>Board %1 is taken back off %2.</source>
        <translation>La scheda %1 è ritirata da %2.</translation>
    </message>
    <message>
        <source>%1: the programmer is back, but the slot holds no board: scan one.</source>
        <translation>%1: il programmatore è tornato, ma il posto non ha una scheda: scansionane una.</translation>
    </message>
    <message>
        <source>The programmers plugged in again on slots that hold no failed board start nothing while failed boards are tried again.</source>
        <translation>I programmatori ricollegati su posti senza schede fallite non avviano nulla mentre si riprovano le schede fallite.</translation>
    </message>
</context>
<context>
    <name>SRecordLine</name>
    <message>
        <source>non-hexadecimal &apos;%1&apos; at column %2</source>
        <translation>&apos;%1&apos; non esadecimale alla colonna %2</translation>
    </message>
    <message>
        <source>non-hexadecimal byte 0x%1 at column %2</source>
        <translation>byte 0x%1 non esadecimale alla colonna %2</translation>
    </message>
    <message>
        <source>line too short to hold a count (%1 characters)</source>
        <translation>riga troppo corta per contenere un conteggio (%1 caratteri)</translation>
    </message>
    <message>
        <source>count 00 leaves no room for a checksum</source>
        <translation>il conteggio 00 non lascia spazio a un checksum</translation>
    </message>
    <message>
        <source>line shorter than its count announces (count %1 needs %2 characters, the line has %3)</source>
        <translation>riga più corta di quanto annuncia il suo conteggio (il conteggio %1 richiede %2 caratteri, la riga ne ha %3)</translation>
    </message>
    <message>
        <source>line longer than its count announces (count %1 needs %2 characters, the line has %3)</source>
        <translation>riga più lunga di quanto annuncia il suo conteggio (il conteggio %1 richiede %2 caratteri, la riga ne ha %3)</translation>
    </message>
    <message>
        <source>checksum mismatch (line has %1, its bytes give %2)</source>
        <translation>checksum errato (la riga ha %1, i suoi byte danno %2)</translation>
    </message>
</context>
<context>
    <name>ScanField</name>
    <message>
        <source>Scan a board label</source>
        <translation>Scansiona un&apos;etichetta</translation>
    </message>
    <message>
        <source>Board label</source>
        <translation>Etichetta della scheda</translation>
    </message>
</context>
<context>
    <name>SerialPort</name>
    <message>
        <source>%1 is not in the port table (%2 ports; set QZ20_PORTS to choose the devices).</source>
        <translation>%1 non è nella tabella delle porte (%2 porte; imposta QZ20_PORTS per scegliere i dispositivi).</translation>
    </message>
</context>
<context>
    <name>SlotTile</name>
    <message>
        <source>WAITING</source>
        <translation>IN ATTESA</translation>
    </message>
    <message>
        <source>IDENTIFYING</source>
        <translation>IDENTIFICAZIONE</translation>
    </message>
    <message>
        <source>READY</source>
        <translation>PRONTO</translation>
    </message>
    <message>
        <source>SENDING</source>
        <translation>INVIO</translation>
    </message>
    <message>
        <source>SENT</source>
        <translation>INVIATO</translation>
    </message>
    <message>
        <source>FAILED</source>
        <translation>FALLITO</translation>
    </message>
    <message>
        <source>Slot %1</source>
        <translation>Posto %1</translation>
    </message>
    <message>
        <source>%1:%2 left</source>
        <translation>ancora %1:%2</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>No round yet</source>
        <translation>Ancora nessun ciclo</translation>
    </message>
    <message>
        <source>no serial</source>
        <translation>senza n. serie</translation>
    </message>
    <message>
        <source>serial %1</source>
        <translation>n. serie %1</translation>
    </message>
    <message>
        <source>The system knows no USB serial number for this programmer</source>
        <translation>Il sistema non conosce alcun numero di serie USB per questo programmatore</translation>
    </message>
    <message>
        <source>The programmer&apos;s USB serial number</source>
        <translation>Il numero di serie USB del programmatore</translation>
    </message>
    <message>
        <source>Round %1</source>
        <translation>Ciclo %1</translation>
    </message>
    <message>
        <source>%1 bytes in %2</source>
        <translation>%1 byte in %2</translation>
    </message>
    <message>
        <source>stopped at %p %</source>
        <translation>fermato al %p %</translation>
    </message>
    <message>
        <source>value %1</source>
        <translation>valore %1</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Riprova</translation>
    </message>
    <message>
        <source>Retry slot %1</source>
        <translation>Riprova il posto %1</translation>
    </message>
    <message>
        <source>Try the failed board again on this slot: its next attempt</source>
        <translation>Riprova la scheda fallita su questo posto: il suo tentativo seguente</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Scarta</translation>
    </message>
    <message>
        <source>Reject the board of slot %1</source>
        <translation>Scarta la scheda del posto %1</translation>
    </message>
    <message>
        <source>Put the failed board aside: it goes on record as rejected (F8 rejects every held board)</source>
        <translation>Metti da parte la scheda fallita: è registrata come scartata (F8 scarta ogni scheda trattenuta)</translation>
    </message>
    <message>
        <source>attempt %1</source>
        <translation>tentativo %1</translation>
    </message>
    <message>
        <source>%1 sent · %2 rej.</source>
        <translation>inviate %1 · scart. %2</translation>
    </message>
    <message>
        <source>%1 boards sent, %2 rejected since start</source>
        <translation>schede inviate %1, scartate %2 dall&apos;avvio</translation>
    </message>
    <message>
        <source>Rejected: put the board aside</source>
        <translation>Scartata: metti da parte la scheda</translation>
    </message>
    <message>
        <source>No board</source>
        <translation>Nessuna scheda</translation>
    </message>
    <message>
        <source>Waiting for Start</source>
        <translation>In attesa di Avvia</translation>
    </message>
    <message>
        <source>Attempt %1</source>
        <translation>Tentativo %1</translation>
    </message>
</context>
<context>
    <name>StationFile</name>
    <message>
        <source>the slot has no port (port = /dev/...)</source>
        <translation>il posto non ha una porta (port = /dev/...)</translation>
    </message>
    <message>
        <source>a section name must end with &apos;]&apos;</source>
        <translation>il nome di una sezione deve terminare con &apos;]&apos;</translation>
    </message>
    <message>
        <source>a second [unit] section (the first is on line %1)</source>
        <translation>una seconda sezione [unit] (la prima è alla riga %1)</translation>
    </message>
    <message>
        <source>unknown section [%1]; use [station], [slot] or [unit]</source>
        <translation>sezione sconosciuta [%1]; usa [station], [slot] o [unit]</translation>
    </message>
    <message>
        <source>expected &apos;key = value&apos;</source>
        <translation>atteso &apos;chiave = valore&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; comes before any [station] or [slot]</source>
        <translation>&apos;%1&apos; viene prima di ogni [station] o [slot]</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is given twice in [%2] (first on line %3)</source>
        <translation>&apos;%1&apos; è indicata due volte in [%2] (la prima alla riga %3)</translation>
    </message>
    <message>
        <source>the slot&apos;s port %1 is the device of the slot on line %2; each slot needs its own programmer</source>
        <translation>la porta del posto %1 è il dispositivo del posto alla riga %2; ogni posto ha bisogno del proprio programmatore</translation>
    </message>
    <message>
        <source>%1 needs a value; leave the line out for the default</source>
        <translation>%1 richiede un valore; ometti la riga per il valore predefinito</translation>
    </message>
    <message>
        <source>log needs a path; leave the line out for the default log</source>
        <translation>log richiede un percorso; ometti la riga per il registro predefinito</translation>
    </message>
    <message>
        <source>firmware needs a path</source>
        <translation>firmware richiede un percorso</translation>
    </message>
    <message>
        <source>sha256 must be 64 hexadecimal digits</source>
        <translation>sha256 deve essere di 64 cifre esadecimali</translation>
    </message>
    <message>
        <source>columns must be a whole number from 1 to %1, not &apos;%2&apos;</source>
        <translation>columns deve essere un numero intero da 1 a %1, non &apos;%2&apos;</translation>
    </message>
    <message>
        <source>boards must be per-round or per-slot, not &apos;%1&apos;</source>
        <translation>boards deve essere per-round o per-slot, non &apos;%1&apos;</translation>
    </message>
    <message>
        <source>reject_code is empty; leave the line out for REJECT</source>
        <translation>reject_code è vuoto; ometti la riga per REJECT</translation>
    </message>
    <message>
        <source>unknown key &apos;%1&apos; in [station]; use firmware, sha256, log, strict, station, database, boards, autostart, reject_code, fullscreen, columns</source>
        <translation>chiave sconosciuta &apos;%1&apos; in [station]; usa firmware, sha256, log, strict, station, database, boards, autostart, reject_code, fullscreen, columns</translation>
    </message>
    <message>
        <source>the slot&apos;s name is empty</source>
        <translation>il nome del posto è vuoto</translation>
    </message>
    <message>
        <source>the slot&apos;s port is empty</source>
        <translation>la porta del posto è vuota</translation>
    </message>
    <message>
        <source>unknown key &apos;%1&apos; in [slot]; use name, port</source>
        <translation>chiave sconosciuta &apos;%1&apos; in [slot]; usa name, port</translation>
    </message>
    <message>
        <source>%1 has no value</source>
        <translation>%1 non ha un valore</translation>
    </message>
    <message>
        <source>address must be a number such as 0x00FF00, not &apos;%1&apos;</source>
        <translation>address deve essere un numero come 0x00FF00, non &apos;%1&apos;</translation>
    </message>
    <message>
        <source>format must be u16le, u16be, u32le, u32be, u64le, u64be, ascii:N or bcd:N (N from 1 to 256), not &apos;%1&apos;</source>
        <translation>format deve essere u16le, u16be, u32le, u32be, u64le, u64be, ascii:N o bcd:N (N da 1 a 256), non &apos;%1&apos;</translation>
    </message>
    <message>
        <source>source must be counter, list or label, not &apos;%1&apos;</source>
        <translation>source deve essere counter, list o label, non &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 must be a positive whole number, not &apos;%2&apos;</source>
        <translation>%1 deve essere un numero intero positivo, non &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 must be a whole number, not &apos;%2&apos;</source>
        <translation>%1 deve essere un numero intero, non &apos;%2&apos;</translation>
    </message>
    <message>
        <source>on_fail must be skip or reuse, not &apos;%1&apos;</source>
        <translation>on_fail deve essere skip o reuse, non &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unknown key &apos;%1&apos; in [unit]; use address, format, source, first, step, list, ledger, on_fail</source>
        <translation>chiave sconosciuta &apos;%1&apos; in [unit]; usa address, format, source, first, step, list, ledger, on_fail</translation>
    </message>
    <message>
        <source>[unit] needs %1 =</source>
        <translation>[unit] richiede %1 =</translation>
    </message>
    <message>
        <source>[unit] with source = counter needs first =</source>
        <translation>[unit] con source = counter richiede first =</translation>
    </message>
    <message>
        <source>[unit] with source = list needs list =</source>
        <translation>[unit] con source = list richiede list =</translation>
    </message>
    <message>
        <source>%1 does not go with source = %2</source>
        <translation>%1 non va con source = %2</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1, riga %2: %3</translation>
    </message>
    <message>
        <source>%1 must be yes or no, not &apos;%2&apos;</source>
        <translation>%1 deve essere yes o no, non &apos;%2&apos;</translation>
    </message>
    <message>
        <source>cannot open: %1</source>
        <translation>impossibile aprire: %1</translation>
    </message>
    <message>
        <source>cannot read: %1</source>
        <translation>impossibile leggere: %1</translation>
    </message>
</context>
<context>
    <name>StationFirmware</name>
    <message>
        <source>%1: SHA-256 %2 is not the expected %3; this is not the firmware release to flash</source>
        <translation>%1: lo SHA-256 %2 non è quello atteso %3; questa non è la versione del firmware da programmare</translation>
    </message>
    <message>
        <source>%1: the load warns: %2 (and %3 more); --strict refuses such a file</source>
        <translation>%1: il caricamento avverte: %2 (e altri %3); --strict rifiuta un file così</translation>
    </message>
    <message>
        <source>%1: the load warns: %2; --strict refuses such a file</source>
        <translation>%1: il caricamento avverte: %2; --strict rifiuta un file così</translation>
    </message>
    <message>
        <source>%1: the file holds no data that can be downloaded</source>
        <translation>%1: il file non contiene dati che si possano scaricare</translation>
    </message>
    <message>
        <source>%1: an area before a present area is absent; it cannot be downloaded</source>
        <translation>%1: un&apos;area che precede un&apos;area presente è assente; non si può scaricare</translation>
    </message>
</context>
<context>
    <name>StationLaunch</name>
    <message>
        <source>qz20 station: choose the station file or the firmware</source>
        <translation>qz20 stazione: scegli il file della stazione o il firmware</translation>
    </message>
    <message>
        <source>Station files and firmware (*);;Firmware (*.mot)</source>
        <translation>File della stazione e firmware (*);;Firmware (*.mot)</translation>
    </message>
    <message>
        <source>qz20-station: no station file and no firmware was given; nothing was sent.</source>
        <translation>qz20-station: non è stato indicato né un file della stazione né un firmware; non è stato inviato nulla.</translation>
    </message>
    <message>
        <source>Nothing was sent.</source>
        <translation>Non è stato inviato nulla.</translation>
    </message>
    <message>
        <source>qz20 station</source>
        <translation>qz20 stazione</translation>
    </message>
    <message>
        <source>The station cannot start.</source>
        <translation>La stazione non può partire.</translation>
    </message>
    <message>
        <source>central record: up to date</source>
        <translation>registro centrale: aggiornato</translation>
    </message>
    <message>
        <source>central record: %1 waiting</source>
        <translation>registro centrale: %1 in attesa</translation>
    </message>
    <message>
        <source>, last error: %1</source>
        <translation>, ultimo errore: %1</translation>
    </message>
    <message>
        <source>Central record: %1</source>
        <translation>Registro centrale: %1</translation>
    </message>
    <message>
        <source>%1; they are sent by the next run.</source>
        <translation>%1; saranno inviati alla prossima esecuzione.</translation>
    </message>
</context>
<context>
    <name>StationOptions</name>
    <message>
        <source>--port %1 is the device of %2 (--port %3); each slot needs its own programmer</source>
        <translation>--port %1 è il dispositivo di %2 (--port %3); ogni posto ha bisogno del proprio programmatore</translation>
    </message>
    <message>
        <source>--expect-sha256 needs the 64 hexadecimal digits sha256sum prints</source>
        <translation>--expect-sha256 richiede le 64 cifre esadecimali che stampa sha256sum</translation>
    </message>
    <message>
        <source>--boards must be per-round or per-slot</source>
        <translation>--boards deve essere per-round o per-slot</translation>
    </message>
    <message>
        <source>no firmware: give FILE.mot, or firmware = in the station file</source>
        <translation>nessun firmware: indica FILE.mot, o firmware = nel file della stazione</translation>
    </message>
</context>
<context>
    <name>StationStartup</name>
    <message>
        <source>Looking for programmers on the ports of the table:</source>
        <translation>Ricerca dei programmatori sulle porte della tabella:</translation>
    </message>
    <message>
        <source>Warning:</source>
        <translation>Attenzione:</translation>
    </message>
    <message>
        <source>Firmware %1, SHA-256 %2; log %3</source>
        <translation>Firmware %1, SHA-256 %2; registro %3</translation>
    </message>
    <message>
        <source>counter from %1 by %2</source>
        <translation>counter da %1 con passo %2</translation>
    </message>
    <message>
        <source>list %1</source>
        <translation>list %1</translation>
    </message>
    <message>
        <source>Board values: %1 at %2, %3, on_fail %4; ledger %5</source>
        <translation>Valori delle schede: %1 all&apos;indirizzo %2, %3, on_fail %4; registro dei valori %5</translation>
    </message>
    <message>
        <source>%1; the station does not flash boards it cannot put on record: give a log that can be written with --log FILE</source>
        <translation>%1; la stazione non programma schede che non può registrare: indica un registro scrivibile con --log FILE</translation>
    </message>
    <message>
        <source>[unit]: the ledger %1 is the log; give it a file of its own</source>
        <translation>[unit]: il registro dei valori %1 è il registro degli scaricamenti; dagli un file tutto suo</translation>
    </message>
    <message>
        <source>[unit]: the ledger %1 is the firmware; give it a file of its own</source>
        <translation>[unit]: il registro dei valori %1 è il firmware; dagli un file tutto suo</translation>
    </message>
    <message>
        <source>no programmer answered on any port of the table</source>
        <translation>nessun programmatore ha risposto su alcuna porta della tabella</translation>
    </message>
</context>
<context>
    <name>StationWindow</name>
    <message>
        <source>qz20 station · %1</source>
        <translation>qz20 stazione · %1</translation>
    </message>
    <message>
        <source>Put the boards in and press Start.</source>
        <translation>Inserisci le schede e premi Avvia.</translation>
    </message>
    <message>
        <source>Round %1 running on one slot.</source>
        <translation>Ciclo %1 in corso su un posto.</translation>
    </message>
    <message>
        <source>Round %1 running on %2 slots.</source>
        <translation>Ciclo %1 in corso su %2 posti.</translation>
    </message>
    <message>
        <source>Board %1.</source>
        <translation>Scheda %1.</translation>
    </message>
    <message>
        <source>Not on record: %1</source>
        <translation>Non registrato: %1</translation>
    </message>
    <message>
        <source>Round %1 over: every board sent.</source>
        <translation>Ciclo %1 finito: tutte le schede inviate.</translation>
    </message>
    <message>
        <source>Round %1 over: %2 of %3 boards FAILED; each red tile says what to do.</source>
        <translation>Ciclo %1 finito: %2 schede su %3 FALLITE; ogni riquadro rosso dice cosa fare.</translation>
    </message>
    <message>
        <source>Boards not on record, the log failed: %1.</source>
        <translation>Schede non registrate, il registro non funziona: %1.</translation>
    </message>
    <message>
        <source>Closing.</source>
        <translation>Chiusura.</translation>
    </message>
    <message>
        <source>Rounds done, as asked: %1. Close the window.</source>
        <translation>Cicli fatti, come richiesto: %1. Chiudi la finestra.</translation>
    </message>
    <message>
        <source>Put in the next boards and press Start.</source>
        <translation>Inserisci le schede seguenti e premi Avvia.</translation>
    </message>
    <message>
        <source>Next round: no label</source>
        <translation>Prossimo: nessuna etichetta</translation>
    </message>
    <message>
        <source>Next round: board %1</source>
        <translation>Prossimo: scheda %1</translation>
    </message>
    <message>
        <source>Closing once this round has ended; the same signal again stops it at once.</source>
        <translation>Chiusura alla fine di questo ciclo; lo stesso segnale ancora una volta lo ferma subito.</translation>
    </message>
    <message>
        <source>Firmware %1   SHA-256 %2   Log %3</source>
        <translation>Firmware %1   SHA-256 %2   Registro %3</translation>
    </message>
    <message>
        <source>Log %1</source>
        <translation>Registro %1</translation>
    </message>
    <message>
        <source>The load warns: %1</source>
        <translation>Il caricamento avverte: %1</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Bloccata</translation>
    </message>
    <message>
        <source>Locked: only the firmware with SHA-256 %1 is sent (--expect-sha256).</source>
        <translation>Bloccata: si invia solo il firmware con SHA-256 %1 (--expect-sha256).</translation>
    </message>
    <message>
        <source>Locked by the station file %1: only the firmware with SHA-256 %2 is sent.</source>
        <translation>Bloccata dal file della stazione %1: si invia solo il firmware con SHA-256 %2.</translation>
    </message>
    <message>
        <source>No expected SHA-256: this firmware file is sent as it is, whatever it holds. Every board goes on record in %1.</source>
        <translation>Nessuno SHA-256 atteso: questo file di firmware viene inviato così com&apos;è, qualunque cosa contenga. Ogni scheda viene registrata in %1.</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Avvia</translation>
    </message>
    <message>
        <source>A round on every slot (Space, Return or F5)</source>
        <translation>Un ciclo su ogni posto (Spazio, Invio o F5)</translation>
    </message>
    <message>
        <source>Latest downloads in the log</source>
        <translation>Ultimi scaricamenti nel registro</translation>
    </message>
    <message>
        <source>Round %1 over: 1 of %2 boards FAILED; its red tile says what to do.</source>
        <translation>Ciclo %1 finito: 1 scheda su %2 FALLITA; il suo riquadro rosso dice cosa fare.</translation>
    </message>
    <message>
        <source>the station stops.</source>
        <translation>la stazione si ferma.</translation>
    </message>
    <message>
        <source>The station stops: close the window.</source>
        <translation>La stazione si ferma: chiudi la finestra.</translation>
    </message>
    <message>
        <source>Scan each board&apos;s label (it goes to the next slot without a board), then press Start.</source>
        <translation>Scansiona l&apos;etichetta di ogni scheda (va al prossimo posto senza scheda), poi premi Avvia.</translation>
    </message>
    <message>
        <source>Board %1 on %2.</source>
        <translation>Scheda %1 su %2.</translation>
    </message>
    <message>
        <source>The board of %1 is rejected.</source>
        <translation>La scheda di %1 è scartata.</translation>
    </message>
    <message>
        <source>Board %1 of %2 is rejected.</source>
        <translation>La scheda %1 di %2 è scartata.</translation>
    </message>
    <message>
        <source>A round is running: reject the held boards once it has ended.</source>
        <translation>Un ciclo è in corso: scarta le schede trattenute quando è finito.</translation>
    </message>
    <message>
        <source>A round is running: Start waits for its end.</source>
        <translation>Un ciclo è in corso: Avvia attende la sua fine.</translation>
    </message>
    <message>
        <source>Scan the next boards&apos; labels and press Start.</source>
        <translation>Scansiona le etichette delle schede seguenti e premi Avvia.</translation>
    </message>
    <message>
        <source>Since start: %1 sent, %2 held, %3 rejected; first-pass yield %4</source>
        <translation>Dall&apos;avvio: %1 inviate, %2 trattenute, %3 scartate; resa al primo passaggio %4</translation>
    </message>
    <message>
        <source>1 board waiting for Start</source>
        <translation>1 scheda in attesa di Avvia</translation>
    </message>
    <message>
        <source>%1 boards waiting for Start</source>
        <translation>%1 schede in attesa di Avvia</translation>
    </message>
    <message>
        <source>Space, Return or F5 press Start; F8 rejects the held boards</source>
        <translation>Spazio, Invio o F5 premono Avvia; F8 scarta le schede trattenute</translation>
    </message>
</context>
<context>
    <name>StopRoundQuestion</name>
    <message>
        <source>qz20 station</source>
        <translation>qz20 stazione</translation>
    </message>
    <message>
        <source>A round is running. Stop it and close?</source>
        <translation>È in corso un ciclo. Fermarlo e chiudere?</translation>
    </message>
    <message>
        <source>Stop the round and close</source>
        <translation>Ferma il ciclo e chiudi</translation>
    </message>
    <message>
        <source>Keep sending</source>
        <translation>Continua a inviare</translation>
    </message>
    <message>
        <source>Slots still working: %1. Stopping now leaves their boards with part of the firmware; each goes on record in the log as &quot;interrupted&quot;. Keep sending lets the round finish.</source>
        <translation>Posti ancora al lavoro: %1. Fermandolo ora, le loro schede restano con solo una parte del firmware; ognuna viene registrata nel registro come &quot;interrupted&quot;. Continua a inviare lascia finire il ciclo.</translation>
    </message>
</context>
<context>
    <name>TextBytes</name>
    <message>
        <source>not a text file (byte 0x%1 at column %2)</source>
        <translation>non è un file di testo (byte 0x%1 alla colonna %2)</translation>
    </message>
    <message>
        <source>not a text file (byte 0x%1 at column %2, with more text on line %3)</source>
        <translation>non è un file di testo (byte 0x%1 alla colonna %2, con altro testo alla riga %3)</translation>
    </message>
</context>
<context>
    <name>Wording</name>
    <message>
        <source>%1 byte</source>
        <translation>%1 byte</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 byte</translation>
    </message>
</context>
<context>
    <name>WriteFailureDetails</name>
    <message>
        <source>%1 (write %2, %3)</source>
        <translation>%1 (scrittura %2, %3)</translation>
    </message>
    <message>
        <source>No port was open for %1: nothing of it was sent.</source>
        <translation>Nessuna porta era aperta per %1: non ne è stato inviato nulla.</translation>
    </message>
    <message>
        <source>The whole of %1 was handed to %2, but the port failed before confirming that it had sent it, so the programmer may not hold it</source>
        <translation>%1 è stato consegnato per intero a %2, ma la porta ha avuto un guasto prima di confermare di averlo inviato, quindi il programmatore potrebbe non averlo</translation>
    </message>
    <message>
        <source>Nothing of %1 was sent: the whole of the write before it was handed to %2, but the port failed before confirming that it had sent it, so the programmer may not hold it</source>
        <translation>Di %1 non è stato inviato nulla: la scrittura precedente è stata consegnata per intero a %2, ma la porta ha avuto un guasto prima di confermare di averla inviata, quindi il programmatore potrebbe non averla</translation>
    </message>
    <message>
        <source>%1 did not take %2: nothing of it was sent</source>
        <translation>%1 non ha accettato %2: non ne è stato inviato nulla</translation>
    </message>
    <message>
        <source>%1 took only %2 of %3 before it failed</source>
        <translation>%1 ha accettato solo %2 di %3 prima del guasto</translation>
    </message>
    <message>
        <source>Only %1 of %2 went out on %3.</source>
        <translation>Solo %1 di %2 sono usciti su %3.</translation>
    </message>
</context>
<context>
    <name>frmSchermataPrincipale</name>
    <message>
        <source>The downloads go on without a record while the log cannot be written; this box is not shown again. QZ20_LOG=FILE names another log when qz20 starts.</source>
        <translation>Gli scaricamenti proseguono senza registrazione finché il registro non si può scrivere; questo messaggio non viene mostrato di nuovo. QZ20_LOG=FILE indica un altro registro all&apos;avvio di qz20.</translation>
    </message>
</context>
</TS>
