<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>QObject</name>
    <message>
        <source>Watermark</source>
        <translation>Wasserzeichen</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>Durchstreichung</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Rechteck</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Pfeil</translation>
    </message>
    <message>
        <source>Pixellate</source>
        <translation>Verpixelung</translation>
    </message>
    <message>
        <source>Change Picture</source>
        <translation>Bild ändern</translation>
    </message>
    <message>
        <source>Show %1</source>
        <translation>%1 einblenden</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>%1 ausblenden</translation>
    </message>
    <message>
        <source>Change %1</source>
        <translation>%1 ändern</translation>
    </message>
    <message>
        <source>Typing</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Größe ändern</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Drehen</translation>
    </message>
    <message>
        <source>Change Opacity</source>
        <translation>Deckkraft ändern</translation>
    </message>
    <message>
        <source>Change Shadow</source>
        <translation>Schatten ändern</translation>
    </message>
</context>
<context>
    <name>VQArrowWatermarkSettingsView</name>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Arrow colour</source>
        <translation>Pfeilfarbe</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Schatten</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Deckkraft</translation>
    </message>
</context>
<context>
    <name>VQColorWell</name>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
</context>
<context>
    <name>VQCommandLine</name>
    <message>
        <source>no such folder</source>
        <translation>Ordner nicht vorhanden</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>kein Ordner</translation>
    </message>
    <message>
        <source>Usage: quillon [COMMAND] [OPTIONS]

Without a command, quillon opens its window.

Commands:
  watermark PATH... --to DIR   watermark images or folders of images into DIR
  presets                      list the stored presets, one name per line
  presets export NAME          write one preset as JSON to standard output
  presets import FILE          add the preset of a JSON file to the store

Options:
  -h, --help                   show this help (COMMAND --help for a command&apos;s own)
  --version                    show the version
</source>
        <translation>Aufruf: quillon [BEFEHL] [OPTIONEN]

Ohne Befehl öffnet quillon sein Fenster.

Befehle:
  watermark PATH... --to DIR   Bilder oder Bilderordner mit Wasserzeichen nach DIR schreiben
  presets                      die gespeicherten Vorgaben auflisten, ein Name pro Zeile
  presets export NAME          eine Vorgabe als JSON auf die Standardausgabe schreiben
  presets import FILE          die Vorgabe einer JSON-Datei dem Speicher hinzufügen

Optionen:
  -h, --help                   diese Hilfe zeigen (BEFEHL --help für die eines Befehls)
  --version                    die Version zeigen
</translation>
    </message>
    <message>
        <source>unknown command or option &apos;%1&apos;</source>
        <translation>unbekannter Befehl oder unbekannte Option „%1“</translation>
    </message>
</context>
<context>
    <name>VQCommandProgress</name>
    <message>
        <source>%1 of %2  %3  %4 elapsed</source>
        <translation>%1 von %2  %3  %4 vergangen</translation>
    </message>
    <message>
        <source>, about %1 left</source>
        <translation>, noch etwa %1</translation>
    </message>
</context>
<context>
    <name>VQDatePopoverView</name>
    <message>
        <source>Date style</source>
        <translation>Datumsformat</translation>
    </message>
    <message>
        <source>Short date</source>
        <translation>Kurzes Datum</translation>
    </message>
    <message>
        <source>Medium date</source>
        <translation>Mittleres Datum</translation>
    </message>
    <message>
        <source>Long date and time</source>
        <translation>Langes Datum mit Uhrzeit</translation>
    </message>
</context>
<context>
    <name>VQEditingController</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Wiederholen: %1</translation>
    </message>
</context>
<context>
    <name>VQEditorView</name>
    <message>
        <source>Image canvas</source>
        <translation>Bildfläche</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>VQExtensionSession</name>
    <message>
        <source>standard input</source>
        <translation>Standardeingabe</translation>
    </message>
    <message>
        <source>%1 exists; nothing written</source>
        <translation>%1 existiert bereits; nichts geschrieben</translation>
    </message>
    <message>
        <source>standard input cannot be read</source>
        <translation>die Standardeingabe kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1: Datei nicht vorhanden</translation>
    </message>
    <message>
        <source>%1: a folder, not an image</source>
        <translation>%1: ein Ordner, kein Bild</translation>
    </message>
    <message>
        <source>%1: empty, not an image</source>
        <translation>%1: leer, kein Bild</translation>
    </message>
    <message>
        <source>%1: not an image quillon-ext can read</source>
        <translation>%1: kein Bild, das quillon-ext lesen kann</translation>
    </message>
    <message>
        <source>the image could not be rendered</source>
        <translation>das Bild konnte nicht berechnet werden</translation>
    </message>
    <message>
        <source>%1: %2; nothing written</source>
        <translation>%1: %2; nichts geschrieben</translation>
    </message>
    <message>
        <source>standard output cannot be written</source>
        <translation>die Standardausgabe kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>PNG data is not written to a terminal; use --output FILE or --beside, or redirect standard output</source>
        <translation>PNG-Daten werden nicht in ein Terminal geschrieben; verwenden Sie --output DATEI oder --beside, oder leiten Sie die Standardausgabe um</translation>
    </message>
    <message>
        <source>the preset store %1 cannot be read; nothing written</source>
        <translation>der Vorgabenspeicher %1 kann nicht gelesen werden; nichts geschrieben</translation>
    </message>
    <message>
        <source>no preset is stored; make one in Quillon first (nothing written)</source>
        <translation>keine Vorgabe gespeichert; legen Sie zuerst in Quillon eine an (nichts geschrieben)</translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
    <message>
        <source>no such preset</source>
        <translation>keine solche Vorgabe</translation>
    </message>
    <message>
        <source>cancelled; nothing written</source>
        <translation>abgebrochen; nichts geschrieben</translation>
    </message>
    <message>
        <source>the PNG could not be encoded; nothing written</source>
        <translation>das PNG konnte nicht kodiert werden; nichts geschrieben</translation>
    </message>
    <message>
        <source>no free name beside %1; nothing written</source>
        <translation>kein freier Name neben %1; nichts geschrieben</translation>
    </message>
</context>
<context>
    <name>VQExtensionWindow</name>
    <message>
        <source>Watermark with Quillon</source>
        <translation>Mit Quillon mit Wasserzeichen versehen</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Vorgabe</translation>
    </message>
    <message>
        <source>The preset to watermark the image with</source>
        <translation>Die Vorgabe, mit der das Bild ein Wasserzeichen erhält</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Watermark</source>
        <translation>Wasserzeichen</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Nothing was written</source>
        <translation>Es wurde nichts geschrieben</translation>
    </message>
</context>
<context>
    <name>VQFileInfoViewController</name>
    <message>
        <source>File information</source>
        <translation>Dateiinformationen</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Dimensions:</source>
        <translation>Abmessungen:</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Abmessungen</translation>
    </message>
    <message>
        <source>%1 x %2 pixels</source>
        <translation>%1 × %2 Pixel</translation>
    </message>
</context>
<context>
    <name>VQImageBrowserView</name>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
</context>
<context>
    <name>VQImageImporter</name>
    <message>
        <source>Images (%1)</source>
        <translation>Bilder (%1)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Open Images</source>
        <translation>Bilder öffnen</translation>
    </message>
    <message>
        <source>Open a Folder of Images</source>
        <translation>Bilderordner öffnen</translation>
    </message>
</context>
<context>
    <name>VQImageWatermarkSettingsView</name>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Drehung</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Schatten</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Deckkraft</translation>
    </message>
    <message>
        <source>Repeat across photo</source>
        <translation>Über das Foto wiederholen</translation>
    </message>
</context>
<context>
    <name>VQImageWell</name>
    <message>
        <source>Drop a picture here</source>
        <translation>Bild hierher ziehen</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Auswählen …</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Choose a picture</source>
        <translation>Ein Bild auswählen</translation>
    </message>
    <message>
        <source>Clear the picture</source>
        <translation>Das Bild entfernen</translation>
    </message>
    <message>
        <source>Choose a Picture</source>
        <translation>Bild auswählen</translation>
    </message>
    <message>
        <source>%1 is not used: %2</source>
        <translation>%1 wird nicht verwendet: %2</translation>
    </message>
    <message>
        <source>%1 is not a picture Quillon can read</source>
        <translation>%1 ist kein Bild, das Quillon lesen kann</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.tif *.tiff *.webp *.gif *.bmp *.heic *.avif *.svg)</source>
        <translation>Bilder (*.png *.jpg *.jpeg *.tif *.tiff *.webp *.gif *.bmp *.heic *.avif *.svg)</translation>
    </message>
</context>
<context>
    <name>VQIncrementPopoverView</name>
    <message>
        <source>Increment</source>
        <translation>Zähler</translation>
    </message>
    <message>
        <source>Digits:</source>
        <translation>Stellen:</translation>
    </message>
    <message>
        <source>Number of digits</source>
        <translation>Anzahl der Stellen</translation>
    </message>
</context>
<context>
    <name>VQMainController</name>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>About Quillon</source>
        <translation>Über Quillon</translation>
    </message>
    <message>
        <source>&lt;b&gt;Quillon&lt;/b&gt; %1&lt;br&gt;Watermarks for batches of photographs.&lt;br&gt;© Talvenor</source>
        <translation>&lt;b&gt;Quillon&lt;/b&gt; %1&lt;br&gt;Wasserzeichen für ganze Fotoserien.&lt;br&gt;© Talvenor</translation>
    </message>
    <message>
        <source>Quillon Help</source>
        <translation>Quillon-Hilfe</translation>
    </message>
    <message>
        <source>Open photos with Open (Ctrl+O), Open Folder (Ctrl+Shift+O) or by dropping them on the window.
Place watermarks on the picture; the preset applies to every photo.
Save (Ctrl+S) writes every photo, watermarked, into a folder; drag a thumbnail or the picture to a folder to save just those.

The command line: man quillon.</source>
        <translation>Fotos öffnen Sie mit „Öffnen“ (Strg+O), „Ordner öffnen“ (Strg+Umschalt+O) oder indem Sie sie auf das Fenster ziehen.
Platzieren Sie Wasserzeichen auf dem Bild; die Vorgabe gilt für jedes Foto.
„Speichern“ (Strg+S) schreibt jedes Foto mit Wasserzeichen in einen Ordner; ziehen Sie eine Miniatur oder das Bild in einen Ordner, um nur diese zu speichern.

Zur Befehlszeile: man quillon.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>1 file could not be added</source>
        <translation>1 Datei konnte nicht hinzugefügt werden</translation>
    </message>
    <message>
        <source>%1 files could not be added</source>
        <translation>%1 Dateien konnten nicht hinzugefügt werden</translation>
    </message>
</context>
<context>
    <name>VQMainMenu</name>
    <message>
        <source>Open Files…</source>
        <translation>Dateien öffnen …</translation>
    </message>
    <message>
        <source>Open Folder…</source>
        <translation>Ordner öffnen …</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>Speichern …</translation>
    </message>
    <message>
        <source>Remove Selected Images</source>
        <translation>Ausgewählte Bilder entfernen</translation>
    </message>
    <message>
        <source>Remove All Images</source>
        <translation>Alle Bilder entfernen</translation>
    </message>
    <message>
        <source>Quillon Help</source>
        <translation>Quillon-Hilfe</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>Rückmeldung senden</translation>
    </message>
    <message>
        <source>About Quillon</source>
        <translation>Über Quillon</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>VQMainWindowLayout</name>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>File Information</source>
        <translation>Dateiinformationen</translation>
    </message>
</context>
<context>
    <name>VQNoticeBar</name>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close the message</source>
        <translation>Die Meldung schließen</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
</context>
<context>
    <name>VQPixellateWatermarkSettingsView</name>
    <message>
        <source>Intensity</source>
        <translation>Stärke</translation>
    </message>
</context>
<context>
    <name>VQPopUpButtonCell</name>
    <message>
        <source>Pop-up button</source>
        <translation>Aufklappmenü</translation>
    </message>
</context>
<context>
    <name>VQPresetManagementViewController</name>
    <message>
        <source>Presets</source>
        <translation>Vorgaben</translation>
    </message>
    <message>
        <source>Add preset</source>
        <translation>Vorgabe hinzufügen</translation>
    </message>
    <message>
        <source>Add a preset</source>
        <translation>Eine Vorgabe hinzufügen</translation>
    </message>
    <message>
        <source>Duplicate preset</source>
        <translation>Vorgabe duplizieren</translation>
    </message>
    <message>
        <source>Duplicate the selected preset</source>
        <translation>Die ausgewählte Vorgabe duplizieren</translation>
    </message>
    <message>
        <source>Remove preset</source>
        <translation>Vorgabe entfernen</translation>
    </message>
    <message>
        <source>Remove the selected preset</source>
        <translation>Die ausgewählte Vorgabe entfernen</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Importieren …</translation>
    </message>
    <message>
        <source>Import a preset</source>
        <translation>Eine Vorgabe importieren</translation>
    </message>
    <message>
        <source>Import a preset from a JSON file</source>
        <translation>Eine Vorgabe aus einer JSON-Datei importieren</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exportieren …</translation>
    </message>
    <message>
        <source>Export the preset</source>
        <translation>Die Vorgabe exportieren</translation>
    </message>
    <message>
        <source>Export the selected preset as a JSON file</source>
        <translation>Die ausgewählte Vorgabe als JSON-Datei exportieren</translation>
    </message>
    <message>
        <source>Preset Name</source>
        <translation>Name der Vorgabe</translation>
    </message>
    <message>
        <source>%1 - Copy</source>
        <translation>%1 – Kopie</translation>
    </message>
    <message>
        <source>no preset is selected</source>
        <translation>keine Vorgabe ausgewählt</translation>
    </message>
    <message>
        <source>Import a Preset</source>
        <translation>Vorgabe importieren</translation>
    </message>
    <message>
        <source>Presets (*.json)</source>
        <translation>Vorgaben (*.json)</translation>
    </message>
    <message>
        <source>%1 could not be imported: %2</source>
        <translation>%1 konnte nicht importiert werden: %2</translation>
    </message>
    <message>
        <source>Export the Preset</source>
        <translation>Vorgabe exportieren</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>VQPresetStoreAlert</name>
    <message>
        <source>Presets cannot be read</source>
        <translation>Vorgaben können nicht gelesen werden</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>What happened</source>
        <translation>Was passiert ist</translation>
    </message>
    <message>
        <source>What happens next</source>
        <translation>Wie es weitergeht</translation>
    </message>
    <message>
        <source>Technical details</source>
        <translation>Technische Details</translation>
    </message>
    <message>
        <source>Technical reason</source>
        <translation>Technischer Grund</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Keep working</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <source>Quillon cannot read your presets</source>
        <translation>Quillon kann Ihre Vorgaben nicht lesen</translation>
    </message>
    <message>
        <source>The file that keeps your presets cannot be read:
%1

%2 Nothing has been changed or deleted.</source>
        <translation>Die Datei mit Ihren Vorgaben kann nicht gelesen werden:
%1

%2 Es wurde nichts geändert oder gelöscht.</translation>
    </message>
    <message>
        <source>Keep Working moves the file aside as “%1”, in the same folder, and starts with a new Default preset. The pictures of its watermarks stay where they are. Quit leaves everything as it is.</source>
        <translation>„Mit neuen Vorgaben weiterarbeiten“ legt die Datei als „%1“ im selben Ordner beiseite und beginnt mit einer neuen Vorgabe „Default“. Die Bilder ihrer Wasserzeichen bleiben, wo sie sind. „Beenden“ lässt alles, wie es ist.</translation>
    </message>
    <message>
        <source>Keep Working with New Presets</source>
        <translation>Mit neuen Vorgaben weiterarbeiten</translation>
    </message>
    <message>
        <source>Your presets file was changed and cannot be read</source>
        <translation>Ihre Vorgabendatei wurde geändert und kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Another program wrote the file that keeps your presets, and Quillon cannot read it now:
%1

%2 The presets in this window are as they were, and nothing has been saved over the file.</source>
        <translation>Ein anderes Programm hat die Datei mit Ihren Vorgaben geschrieben, und Quillon kann sie jetzt nicht lesen:
%1

%2 Die Vorgaben in diesem Fenster sind unverändert, und nichts wurde über die Datei gespeichert.</translation>
    </message>
    <message>
        <source>Keep Working moves that file aside as “%1”, in the same folder, and saves the presets of this window. Quit leaves the file as it is; changes made in this window since it was last saved are then lost.</source>
        <translation>„Weiterarbeiten“ legt diese Datei als „%1“ im selben Ordner beiseite und speichert die Vorgaben dieses Fensters. „Beenden“ lässt die Datei, wie sie ist; Änderungen, die seit dem letzten Speichern in diesem Fenster gemacht wurden, gehen dann verloren.</translation>
    </message>
    <message>
        <source>Keep Working</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <source>No further reason was given.</source>
        <translation>Es wurde kein weiterer Grund angegeben.</translation>
    </message>
    <message>
        <source>Quillon is not allowed to read it.</source>
        <translation>Quillon darf sie nicht lesen.</translation>
    </message>
    <message>
        <source>It looks cut short, as a crash or a full disk can leave a file while it is written.</source>
        <translation>Sie scheint abgeschnitten, wie es ein Absturz oder ein voller Datenträger beim Schreiben einer Datei hinterlassen kann.</translation>
    </message>
    <message>
        <source>It is not a presets file: another program may have written over it.</source>
        <translation>Sie ist keine Vorgabendatei: Ein anderes Programm hat sie vielleicht überschrieben.</translation>
    </message>
    <message>
        <source>It holds something other than a list of presets.</source>
        <translation>Sie enthält etwas anderes als eine Liste von Vorgaben.</translation>
    </message>
    <message>
        <source>It holds kinds of content this version of Quillon does not know, perhaps from a newer version.</source>
        <translation>Sie enthält Inhalte, die diese Version von Quillon nicht kennt, vielleicht aus einer neueren Version.</translation>
    </message>
    <message>
        <source>Its content is damaged.</source>
        <translation>Ihr Inhalt ist beschädigt.</translation>
    </message>
    <message>
        <source>The file could not be moved aside (%1). Nothing was changed.</source>
        <translation>Die Datei konnte nicht beiseitegelegt werden (%1). Es wurde nichts geändert.</translation>
    </message>
</context>
<context>
    <name>VQPresetStoreBanner</name>
    <message>
        <source>Presets not saved</source>
        <translation>Vorgaben nicht gespeichert</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Why</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Changes to your presets cannot be saved now</source>
        <translation>Änderungen an Ihren Vorgaben können jetzt nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Quillon cannot write %1: %2. Your changes stay in this window and in Undo, and are saved as soon as the file can be written.</source>
        <translation>Quillon kann %1 nicht schreiben: %2. Ihre Änderungen bleiben in diesem Fenster und unter „Rückgängig“ erhalten und werden gespeichert, sobald die Datei geschrieben werden kann.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Pictures missing</source>
        <translation>Bilder fehlen</translation>
    </message>
    <message>
        <source>The picture of one watermark is missing</source>
        <translation>Das Bild eines Wasserzeichens fehlt</translation>
    </message>
    <message numerus="yes">
        <source>The pictures of %n watermarks are missing</source>
        <translation>
            <numerusform>Das Bild von %n Wasserzeichen fehlt</numerusform>
            <numerusform>Die Bilder von %n Wasserzeichen fehlen</numerusform>
        </translation>
    </message>
    <message>
        <source>Missing from %1. A watermark without its picture shows nothing until a picture is chosen for it again; the presets themselves are intact.</source>
        <translation>Fehlt in %1. Ein Wasserzeichen ohne sein Bild zeigt nichts an, bis wieder ein Bild dafür ausgewählt wird; die Vorgaben selbst sind unversehrt.</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Ausblenden</translation>
    </message>
</context>
<context>
    <name>VQPresetViewController</name>
    <message>
        <source>Current preset</source>
        <translation>Aktuelle Vorgabe</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Vorgaben</translation>
    </message>
    <message>
        <source>Choose, add, duplicate, rename or remove presets</source>
        <translation>Vorgaben auswählen, hinzufügen, duplizieren, umbenennen oder entfernen</translation>
    </message>
    <message>
        <source>Add text</source>
        <translation>Text hinzufügen</translation>
    </message>
    <message>
        <source>Add a text: click on the photo to place it</source>
        <translation>Text hinzufügen: zum Platzieren auf das Foto klicken</translation>
    </message>
    <message>
        <source>Add image</source>
        <translation>Bild hinzufügen</translation>
    </message>
    <message>
        <source>Add a picture</source>
        <translation>Ein Bild hinzufügen</translation>
    </message>
    <message>
        <source>Add square</source>
        <translation>Rechteck hinzufügen</translation>
    </message>
    <message>
        <source>Add a square: click on the photo to place it</source>
        <translation>Rechteck hinzufügen: zum Platzieren auf das Foto klicken</translation>
    </message>
    <message>
        <source>Add circle</source>
        <translation>Ellipse hinzufügen</translation>
    </message>
    <message>
        <source>Add a circle: click on the photo to place it</source>
        <translation>Ellipse hinzufügen: zum Platzieren auf das Foto klicken</translation>
    </message>
    <message>
        <source>Add strikethrough</source>
        <translation>Durchstreichung hinzufügen</translation>
    </message>
    <message>
        <source>Strike the photo through</source>
        <translation>Das Foto durchstreichen</translation>
    </message>
    <message>
        <source>Add arrow</source>
        <translation>Pfeil hinzufügen</translation>
    </message>
    <message>
        <source>Add an arrow: click on the photo to place it</source>
        <translation>Pfeil hinzufügen: zum Platzieren auf das Foto klicken</translation>
    </message>
    <message>
        <source>Add pixellation</source>
        <translation>Verpixelung hinzufügen</translation>
    </message>
    <message>
        <source>Pixellate a part: click on the photo to place it</source>
        <translation>Einen Bereich verpixeln: zum Platzieren auf das Foto klicken</translation>
    </message>
    <message>
        <source>Resize when saving</source>
        <translation>Beim Speichern skalieren</translation>
    </message>
    <message>
        <source>Resize by</source>
        <translation>Skalieren um</translation>
    </message>
    <message>
        <source>Resize to</source>
        <translation>Skalieren auf</translation>
    </message>
    <message>
        <source>Resize in</source>
        <translation>Skalieren in</translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>percent</source>
        <translation>Prozent</translation>
    </message>
    <message>
        <source>Remove location data</source>
        <translation>Standortdaten entfernen</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Vorgabe</translation>
    </message>
    <message>
        <source>Open a photo first: watermarks are placed on it</source>
        <translation>Öffnen Sie zuerst ein Foto: Wasserzeichen werden darauf platziert</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Skalieren</translation>
    </message>
</context>
<context>
    <name>VQPresetsCommand</name>
    <message>
        <source>Usage: quillon presets [list] [--container DIR]
       quillon presets export NAME [--container DIR]
       quillon presets import FILE [--container DIR]

list     the names of the stored presets, one per line, in store order
export   one preset as JSON on standard output (format: docs/presets-json.md)
import   adds the preset of a JSON file to the store
</source>
        <translation>Aufruf: quillon presets [list] [--container DIR]
        quillon presets export NAME [--container DIR]
        quillon presets import FILE [--container DIR]

list     die Namen der gespeicherten Vorgaben, einer pro Zeile, in der Reihenfolge des Speichers
export   eine Vorgabe als JSON auf der Standardausgabe (Format: docs/presets-json.md)
import   fügt die Vorgabe einer JSON-Datei dem Speicher hinzu
</translation>
    </message>
    <message>
        <source>Try &apos;quillon presets --help&apos;.</source>
        <translation>Siehe „quillon presets --help“.</translation>
    </message>
    <message>
        <source>wrong number of arguments for &apos;%1&apos;</source>
        <translation>falsche Anzahl von Argumenten für „%1“</translation>
    </message>
    <message>
        <source>unknown action &apos;%1&apos;</source>
        <translation>unbekannte Aktion „%1“</translation>
    </message>
    <message>
        <source>the preset store %1 cannot be read</source>
        <translation>der Vorgabenspeicher %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>no preset named &quot;%1&quot;</source>
        <translation>keine Vorgabe namens „%1“</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1: too large to be a preset</source>
        <translation>%1: zu groß für eine Vorgabe</translation>
    </message>
    <message>
        <source>the preset store could not be written</source>
        <translation>der Vorgabenspeicher konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Imported &quot;%1&quot;</source>
        <translation>„%1“ importiert</translation>
    </message>
    <message>
        <source>presets that could not be read are kept in %1</source>
        <translation>Vorgaben, die nicht gelesen werden konnten, werden in %1 aufbewahrt</translation>
    </message>
</context>
<context>
    <name>VQSaveAccessory</name>
    <message>
        <source>File name pattern</source>
        <translation>Dateinamenmuster</translation>
    </message>
    <message>
        <source>Tokens:</source>
        <translation>Bausteine:</translation>
    </message>
    <message>
        <source>Tokens</source>
        <translation>Bausteine</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Example file name</source>
        <translation>Beispiel-Dateiname</translation>
    </message>
    <message>
        <source>Drag tokens into the file name; type text between them. Right-click “increment” or “date” to configure.</source>
        <translation>Ziehen Sie Bausteine in den Dateinamen und tippen Sie Text dazwischen. Rechtsklick auf „Zähler“ oder „Datum“ zum Einstellen.</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Einstellen</translation>
    </message>
    <message>
        <source>Example: %1</source>
        <translation>Beispiel: %1</translation>
    </message>
</context>
<context>
    <name>VQSavePanel</name>
    <message>
        <source>Save the watermarked images</source>
        <translation>Bilder mit Wasserzeichen speichern</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Auswählen …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>Choose a Folder</source>
        <translation>Ordner auswählen</translation>
    </message>
</context>
<context>
    <name>VQSaveProgressController</name>
    <message>
        <source>Saving images</source>
        <translation>Bilder werden gespeichert</translation>
    </message>
    <message>
        <source>File being saved</source>
        <translation>Datei, die gespeichert wird</translation>
    </message>
    <message>
        <source>Images saved</source>
        <translation>Gespeicherte Bilder</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Images not saved</source>
        <translation>Nicht gespeicherte Bilder</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Saving %1</source>
        <translation>%1 wird gespeichert</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Image %1</source>
        <translation>Bild %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>not written</source>
        <translation>nicht geschrieben</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Quit while saving</source>
        <translation>Während des Speicherns beenden</translation>
    </message>
    <message>
        <source>Keep Working</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <source>Keep working</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <source>Stop and Quit</source>
        <translation>Abbrechen und beenden</translation>
    </message>
    <message>
        <source>Stop saving and quit</source>
        <translation>Das Speichern abbrechen und beenden</translation>
    </message>
    <message>
        <source>Finish, Then Quit</source>
        <translation>Fertigstellen, dann beenden</translation>
    </message>
    <message>
        <source>Finish saving, then quit</source>
        <translation>Das Speichern fertigstellen, dann beenden</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <source>Show the saved images in their folder</source>
        <translation>Die gespeicherten Bilder in ihrem Ordner zeigen</translation>
    </message>
    <message>
        <source>Quillon quits when the images are saved</source>
        <translation>Quillon wird beendet, sobald die Bilder gespeichert sind</translation>
    </message>
    <message>
        <source>Stopping: the images being written are finished first</source>
        <translation>Wird abgebrochen: Die Bilder, die gerade geschrieben werden, werden zuerst fertiggestellt</translation>
    </message>
    <message>
        <source>The save is not finished: %1 of %2 images are written. Quit anyway?</source>
        <translation>Das Speichern ist nicht abgeschlossen: %1 von %2 Bildern sind geschrieben. Trotzdem beenden?</translation>
    </message>
    <message>
        <source>%1 of %2 saved</source>
        <translation>%1 von %2 gespeichert</translation>
    </message>
    <message>
        <source>1 image could not be saved</source>
        <translation>1 Bild konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>%1 images could not be saved</source>
        <translation>%1 Bilder konnten nicht gespeichert werden</translation>
    </message>
    <message>
        <source>%1; these were not:</source>
        <translation>%1; diese nicht:</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>VQSegmentedCell</name>
    <message>
        <source>Resize constraint</source>
        <translation>Skalieren nach</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Nothing selected</source>
        <translation>Nichts ausgewählt</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 ausgewählt</translation>
    </message>
</context>
<context>
    <name>VQShapeWatermarkSettingsView</name>
    <message>
        <source>Outline</source>
        <translation>Kontur</translation>
    </message>
    <message>
        <source>Outline colour</source>
        <translation>Konturfarbe</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Füllung</translation>
    </message>
    <message>
        <source>Fill colour</source>
        <translation>Füllfarbe</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Line dash</source>
        <translation>Strichelung</translation>
    </message>
    <message>
        <source>Line dash stepper</source>
        <translation>Strichelung einstellen</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Schatten</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Deckkraft</translation>
    </message>
</context>
<context>
    <name>VQShareController</name>
    <message>
        <source>Copy Image</source>
        <translation>Bild kopieren</translation>
    </message>
    <message>
        <source>Send by E-mail…</source>
        <translation>Per E-Mail senden …</translation>
    </message>
    <message>
        <source>Open With Default Application</source>
        <translation>Mit Standardanwendung öffnen</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>Speichern unter …</translation>
    </message>
    <message>
        <source>Save the Image Into</source>
        <translation>Bild speichern in</translation>
    </message>
    <message>
        <source>Quillon 2 Feedback</source>
        <translation>Rückmeldung zu Quillon 2</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>Rückmeldung senden</translation>
    </message>
    <message>
        <source>Please write to %1.</source>
        <translation>Bitte schreiben Sie an %1.</translation>
    </message>
</context>
<context>
    <name>VQStrikethroughWatermarkSettingsView</name>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Line colour</source>
        <translation>Linienfarbe</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Line dash</source>
        <translation>Strichelung</translation>
    </message>
    <message>
        <source>Line dash stepper</source>
        <translation>Strichelung einstellen</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Deckkraft</translation>
    </message>
</context>
<context>
    <name>VQTextFieldCell</name>
    <message>
        <source>Text field</source>
        <translation>Textfeld</translation>
    </message>
</context>
<context>
    <name>VQTextWatermarkSettingsView</name>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Insert ©</source>
        <translation>© einfügen</translation>
    </message>
    <message>
        <source>Append the copyright sign</source>
        <translation>Das Copyright-Zeichen anfügen</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>Font family</source>
        <translation>Schriftfamilie</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Schnitt</translation>
    </message>
    <message>
        <source>Font style</source>
        <translation>Schriftschnitt</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Text colour</source>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Drehung</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Schatten</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Deckkraft</translation>
    </message>
    <message>
        <source>{…}</source>
        <translation>{…}</translation>
    </message>
    <message>
        <source>Insert a value from the photo</source>
        <translation>Einen Wert aus dem Foto einfügen</translation>
    </message>
    <message>
        <source>Insert a value filled in from each photo: its file name, date, camera, lens, author or copyright</source>
        <translation>Einen Wert einfügen, der aus jedem Foto übernommen wird: Dateiname, Datum, Kamera, Objektiv, Urheber oder Copyright</translation>
    </message>
    <message>
        <source>Repeat across photo</source>
        <translation>Über das Foto wiederholen</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Date Taken</source>
        <translation>Aufnahmedatum</translation>
    </message>
    <message>
        <source>Year Taken</source>
        <translation>Aufnahmejahr</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Objektiv</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Urheber</translation>
    </message>
    <message>
        <source>Copyright Notice</source>
        <translation>Copyright-Vermerk</translation>
    </message>
</context>
<context>
    <name>VQTileSettingsControls</name>
    <message>
        <source>Repeat across photo</source>
        <translation>Über das Foto wiederholen</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Winkel</translation>
    </message>
    <message>
        <source>Angle of the tiles</source>
        <translation>Winkel der Kacheln</translation>
    </message>
    <message>
        <source>Spacing</source>
        <translation>Abstand</translation>
    </message>
    <message>
        <source>Spacing between the tiles</source>
        <translation>Abstand zwischen den Kacheln</translation>
    </message>
</context>
<context>
    <name>VQTitlebarKeys</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>VQUndoHistory</name>
    <message>
        <source>Typing</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Add Presets</source>
        <translation>Vorgaben hinzufügen</translation>
    </message>
    <message>
        <source>Add Preset</source>
        <translation>Vorgabe hinzufügen</translation>
    </message>
    <message>
        <source>Remove Presets</source>
        <translation>Vorgaben entfernen</translation>
    </message>
    <message>
        <source>Remove Preset</source>
        <translation>Vorgabe entfernen</translation>
    </message>
    <message>
        <source>Reorder Presets</source>
        <translation>Vorgaben neu anordnen</translation>
    </message>
    <message>
        <source>Change Presets</source>
        <translation>Vorgaben ändern</translation>
    </message>
    <message>
        <source>Rename Preset</source>
        <translation>Vorgabe umbenennen</translation>
    </message>
    <message>
        <source>Change Resizing</source>
        <translation>Skalierung ändern</translation>
    </message>
    <message>
        <source>Change Location Data</source>
        <translation>Standortdaten ändern</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>%1 hinzufügen</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
    <message>
        <source>Reorder Watermarks</source>
        <translation>Wasserzeichen neu anordnen</translation>
    </message>
    <message>
        <source>Change Watermarks</source>
        <translation>Wasserzeichen ändern</translation>
    </message>
</context>
<context>
    <name>VQWatermarkCommand</name>
    <message>
        <source>Try &apos;quillon watermark --help&apos;.</source>
        <translation>Siehe „quillon watermark --help“.</translation>
    </message>
    <message>
        <source>no image or folder given</source>
        <translation>kein Bild und kein Ordner angegeben</translation>
    </message>
    <message>
        <source>no destination given (--to DIR)</source>
        <translation>kein Ziel angegeben (--to DIR)</translation>
    </message>
    <message>
        <source>--digits takes a number from 0 to 32</source>
        <translation>--digits erwartet eine Zahl von 0 bis 32</translation>
    </message>
    <message>
        <source>--date-style takes 0, 1 or 2</source>
        <translation>--date-style erwartet 0, 1 oder 2</translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to 256</source>
        <translation>--jobs erwartet eine Zahl von 1 bis 256</translation>
    </message>
    <message>
        <source>--max-pixels takes a positive number</source>
        <translation>--max-pixels erwartet eine positive Zahl</translation>
    </message>
    <message>
        <source>--shard takes K/N with 0 &lt;= K &lt; N</source>
        <translation>--shard erwartet K/N mit 0 &lt;= K &lt; N</translation>
    </message>
    <message>
        <source>cannot write into %1: %2</source>
        <translation>in %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>the preset store %1 cannot be read</source>
        <translation>der Vorgabenspeicher %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the preset store %1 holds no preset</source>
        <translation>der Vorgabenspeicher %1 enthält keine Vorgabe</translation>
    </message>
    <message>
        <source>warning: no preset named &quot;%1&quot;; using &quot;%2&quot;</source>
        <translation>Warnung: keine Vorgabe namens „%1“; „%2“ wird verwendet</translation>
    </message>
    <message>
        <source>cannot write the report %1: %2</source>
        <translation>der Bericht %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>no such file or folder</source>
        <translation>Datei oder Ordner nicht vorhanden</translation>
    </message>
    <message>
        <source>not an image Quillon can read</source>
        <translation>kein Bild, das Quillon lesen kann</translation>
    </message>
    <message>
        <source>the file can no longer be read</source>
        <translation>die Datei kann nicht mehr gelesen werden</translation>
    </message>
    <message>
        <source>the same file as another in the list</source>
        <translation>dieselbe Datei wie eine andere in der Liste</translation>
    </message>
    <message>
        <source>(image %1)</source>
        <translation>(Bild %1)</translation>
    </message>
    <message>
        <source>%1 image written</source>
        <translation>%1 Bild geschrieben</translation>
    </message>
    <message>
        <source>%1 images written</source>
        <translation>%1 Bilder geschrieben</translation>
    </message>
    <message>
        <source>(%1 with warnings)</source>
        <translation>(%1 mit Warnungen)</translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation>%1 übersprungen</translation>
    </message>
    <message>
        <source>%1 not written</source>
        <translation>%1 nicht geschrieben</translation>
    </message>
    <message>
        <source>%1 other file left alone</source>
        <translation>%1 andere Datei unberührt gelassen</translation>
    </message>
    <message>
        <source>%1 other files left alone</source>
        <translation>%1 andere Dateien unberührt gelassen</translation>
    </message>
    <message>
        <source>in %1 (preset &quot;%2&quot;)</source>
        <translation>in %1 (Vorgabe „%2“)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Usage: quillon watermark PATH... --to DIR [OPTIONS]
       quillon watermark PATH... --to DIR --text TEXT | --logo FILE [MARK OPTIONS]

Watermarks each image file, and every image inside each folder (subfolders included),
with a stored preset or with marks described by the options, and writes the results
into DIR in their own formats. Nothing in DIR is ever overwritten: a taken name gets
&quot;_Watermarked_N&quot; added.

Options:
  --to DIR             the folder to write into (must exist)
  --preset NAME        the preset to apply (default: the first stored preset)
  --pattern TOKENS     output names from comma-separated tokens: filename, increment,
                       date, or any literal text (e.g. filename,-,increment)
  --digits N           minimum digits of the increment (default 3)
  --date-style 0|1|2   short date, medium date, or long date and time (default 0)
  --jobs N             images written at once (default: the processor count)
  --max-pixels N       refuse images with more pixels than this (default 250000000)
  --container DIR      the folder holding Quillon/presets.bin
  --quiet              no progress line
  --shard K/N          take only the images at positions p with p mod N = K (0 &lt;= K &lt; N)
  --skip-existing      an output name that holds a whole file already is skipped as done
  --report FILE        append one JSON line per image to FILE

%1
Examples:
  quillon watermark ~/Pictures/trip --to ~/out --text &apos;© {year} {artist}&apos;
  quillon watermark *.jpg --to out --logo logo.svg --position top-left --size 0.15 \
      --resize 2048 --strip-location
  quillon watermark shoot/ --to proofs --text PROOF --tile --angle 30 --opacity 0.3 \
      --save-preset Proofs

Paths may be given as file:// URLs. Every run takes the images (files given, and the
images found in folders) in one order, sorted by full path, and names the outputs from
that whole list: an increment is the position in it, and names that clash within it
are numbered in list order. Without --shard and --skip-existing a name taken in DIR
gets the next free &quot;_Watermarked_N&quot;; with either, an existing file is never
written over: it is skipped as done (--skip-existing) or reported as &quot;exists&quot;.

Exit status: 0 all written or skipped as done, 1 some not written, 2 nothing could start.
</source>
        <translation>Aufruf: quillon watermark PATH... --to DIR [OPTIONEN]
        quillon watermark PATH... --to DIR --text TEXT | --logo FILE [MARKEN-OPTIONEN]

Versieht jede Bilddatei und jedes Bild in jedem Ordner (Unterordner eingeschlossen)
mit Wasserzeichen, nach einer gespeicherten Vorgabe oder nach den von den Optionen
beschriebenen Marken, und schreibt die Ergebnisse in ihrem eigenen Format nach DIR.
In DIR wird nie etwas überschrieben: an einen schon vergebenen Namen wird
„_Watermarked_N“ angehängt.

Optionen:
  --to DIR             der Ordner, in den geschrieben wird (muss existieren)
  --preset NAME        die anzuwendende Vorgabe (Standard: die erste gespeicherte Vorgabe)
  --pattern TOKENS     Ausgabenamen aus kommagetrennten Bausteinen: filename, increment,
                       date oder beliebiger Text (z. B. filename,-,increment)
  --digits N           Mindestanzahl der Stellen des Zählers (Standard 3)
  --date-style 0|1|2   kurzes Datum, mittleres Datum oder langes Datum mit Uhrzeit (Standard 0)
  --jobs N             gleichzeitig geschriebene Bilder (Standard: Anzahl der Prozessoren)
  --max-pixels N       Bilder mit mehr Pixeln als diesen ablehnen (Standard 250000000)
  --container DIR      der Ordner, der Quillon/presets.bin enthält
  --quiet              keine Fortschrittszeile
  --shard K/N          nur die Bilder an Positionen p mit p mod N = K nehmen (0 &lt;= K &lt; N)
  --skip-existing      ein Ausgabename, der schon eine vollständige Datei enthält, wird
                       als erledigt übersprungen
  --report FILE        pro Bild eine JSON-Zeile an FILE anhängen

%1
Beispiele:
  quillon watermark ~/Pictures/trip --to ~/out --text &apos;© {year} {artist}&apos;
  quillon watermark *.jpg --to out --logo logo.svg --position top-left --size 0.15 \
      --resize 2048 --strip-location
  quillon watermark shoot/ --to proofs --text PROOF --tile --angle 30 --opacity 0.3 \
      --save-preset Proofs

Pfade können als file://-URLs angegeben werden. Jeder Lauf nimmt die Bilder (angegebene
Dateien und in Ordnern gefundene Bilder) in einer Reihenfolge, nach vollständigem Pfad
sortiert, und benennt die Ausgaben nach dieser ganzen Liste: ein Zähler ist die Position
darin, und Namen, die darin zusammenfallen, werden in Listenreihenfolge nummeriert. Ohne
--shard und --skip-existing erhält ein in DIR schon vergebener Name das nächste freie
„_Watermarked_N“; mit einer der beiden Optionen wird eine vorhandene Datei nie
überschrieben: sie wird als erledigt übersprungen (--skip-existing) oder als „exists“
gemeldet.

Exit-Status: 0 alles geschrieben oder als erledigt übersprungen, 1 einige nicht geschrieben,
2 nichts konnte beginnen.
</translation>
    </message>
    <message>
        <source>--preset cannot be mixed with --text, --logo and the options that go with them</source>
        <translation>--preset kann nicht mit --text, --logo und den dazugehörigen Optionen kombiniert werden</translation>
    </message>
    <message>
        <source>presets that could not be read are kept in %1</source>
        <translation>Vorgaben, die nicht gelesen werden konnten, werden in %1 aufbewahrt</translation>
    </message>
    <message>
        <source>--save-preset: a preset named &quot;%1&quot; exists (add --replace to replace it)</source>
        <translation>--save-preset: eine Vorgabe namens „%1“ existiert bereits (--replace hinzufügen, um sie zu ersetzen)</translation>
    </message>
</context>
<context>
    <name>VQWatermarkSettingsView</name>
    <message>
        <source>Show settings</source>
        <translation>Einstellungen zeigen</translation>
    </message>
    <message>
        <source>Show or hide this watermark&apos;s settings</source>
        <translation>Die Einstellungen dieses Wasserzeichens ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Watermark</source>
        <translation>Wasserzeichen</translation>
    </message>
    <message>
        <source>Hide watermark</source>
        <translation>Wasserzeichen ausblenden</translation>
    </message>
    <message>
        <source>Hide or show this watermark</source>
        <translation>Dieses Wasserzeichen aus- oder einblenden</translation>
    </message>
</context>
<context>
    <name>VQWatermarkTableView</name>
    <message>
        <source>Watermarks</source>
        <translation>Wasserzeichen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>VQWindowButton</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Minimise</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Maximise</source>
        <translation>Maximieren</translation>
    </message>
</context>
</TS>
