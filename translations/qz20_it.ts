<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="en">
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
    <name>frmSchermataPrincipale</name>
    <message>
        <source>The downloads go on without a record while the log cannot be written; this box is not shown again. QZ20_LOG=FILE names another log when qz20 starts.</source>
        <translation>Gli scaricamenti proseguono senza registrazione finché il registro non si può scrivere; questo messaggio non viene mostrato di nuovo. QZ20_LOG=FILE indica un altro registro all&apos;avvio di qz20.</translation>
    </message>
</context>
</TS>
