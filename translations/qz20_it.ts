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
        <source>The programmer is not answering: check its USB cable, then rescan the board</source>
        <translation>Il programmatore non risponde: controlla il cavo USB, poi riscansiona la scheda</translation>
    </message>
    <message>
        <source>The programmer stopped taking the download: check that it is plugged in, then rescan the board</source>
        <translation>Il programmatore ha smesso di ricevere: controlla che sia collegato, poi riscansiona la scheda</translation>
    </message>
    <message>
        <source>This firmware cannot be sent, nothing was sent: call the line&apos;s supervisor</source>
        <translation>Questo firmware non si può inviare, non è stato inviato nulla: chiama il responsabile di linea</translation>
    </message>
    <message>
        <source>The round was stopped: the board holds part of the firmware; rescan it to send it again</source>
        <translation>Il ciclo è stato fermato: la scheda ha solo parte del firmware; scansionala di nuovo per inviarlo ancora</translation>
    </message>
    <message>
        <source>The log cannot be written, so nothing was sent: call the line&apos;s supervisor</source>
        <translation>Il registro non si può scrivere, quindi non è stato inviato nulla: chiama il responsabile di linea</translation>
    </message>
    <message>
        <source>The programmer&apos;s port cannot be opened: check its USB cable, then rescan the board</source>
        <translation>La porta del programmatore non si apre: controlla il cavo USB, poi riscansiona la scheda</translation>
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
        <source>Restart</source>
        <translation>Riavvia</translation>
    </message>
    <message>
        <source>Restart slot %1</source>
        <translation>Riavvia il posto %1</translation>
    </message>
    <message>
        <source>Start this slot alone again, on the same board</source>
        <translation>Riavvia solo questo posto, sulla stessa scheda</translation>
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
        <source>%1 sent · %2 failed</source>
        <translation>inviate %1 · fallite %2</translation>
    </message>
    <message>
        <source>value %1</source>
        <translation>valore %1</translation>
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
        <source>Then press Start.</source>
        <translation>Poi premi Avvia.</translation>
    </message>
    <message>
        <source>Since start: %1 sent, %2 failed</source>
        <translation>Dall&apos;avvio: inviate %1, fallite %2</translation>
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
        <source>Space, Return or F5 press Start</source>
        <translation>Spazio, Invio o F5 premono Avvia</translation>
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
