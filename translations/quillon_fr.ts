<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>QObject</name>
    <message>
        <source>Watermark</source>
        <translation>un filigrane</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>un texte</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>une image</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>un barré</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>une ellipse</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>un rectangle</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>une flèche</translation>
    </message>
    <message>
        <source>Pixellate</source>
        <translation>une pixellisation</translation>
    </message>
    <message>
        <source>Change Picture</source>
        <translation>Changer l’image</translation>
    </message>
    <message>
        <source>Show %1</source>
        <translation>Afficher %1</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>Masquer %1</translation>
    </message>
    <message>
        <source>Change %1</source>
        <translation>Modifier %1</translation>
    </message>
    <message>
        <source>Typing</source>
        <translation>Saisie</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Redimensionner</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Déplacer</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Faire pivoter</translation>
    </message>
    <message>
        <source>Change Opacity</source>
        <translation>Modifier l’opacité</translation>
    </message>
    <message>
        <source>Change Shadow</source>
        <translation>Modifier l’ombre</translation>
    </message>
</context>
<context>
    <name>VQArrowWatermarkSettingsView</name>
    <message>
        <source>Colour</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>Arrow colour</source>
        <translation>Couleur de la flèche</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>Épaisseur</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Ombre</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Opacité</translation>
    </message>
</context>
<context>
    <name>VQColorWell</name>
    <message>
        <source>Colour</source>
        <translation>Couleur</translation>
    </message>
</context>
<context>
    <name>VQCommandLine</name>
    <message>
        <source>no such folder</source>
        <translation>dossier introuvable</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>n’est pas un dossier</translation>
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
        <translation>Usage : quillon [COMMANDE] [OPTIONS]

Sans commande, quillon ouvre sa fenêtre.

Commandes :
  watermark PATH... --to DIR   filigraner des images ou des dossiers d’images dans DIR
  presets                      lister les préréglages enregistrés, un nom par ligne
  presets export NAME          écrire un préréglage en JSON sur la sortie standard
  presets import FILE          ajouter au stock le préréglage d’un fichier JSON

Options :
  -h, --help                   afficher cette aide (COMMANDE --help pour celle d’une commande)
  --version                    afficher la version
</translation>
    </message>
    <message>
        <source>unknown command or option &apos;%1&apos;</source>
        <translation>commande ou option inconnue « %1 »</translation>
    </message>
</context>
<context>
    <name>VQCommandProgress</name>
    <message>
        <source>%1 of %2  %3  %4 elapsed</source>
        <translation>%1 sur %2  %3  %4 écoulé</translation>
    </message>
    <message>
        <source>, about %1 left</source>
        <translation>, environ %1 restant</translation>
    </message>
</context>
<context>
    <name>VQDatePopoverView</name>
    <message>
        <source>Date style</source>
        <translation>Format de date</translation>
    </message>
    <message>
        <source>Short date</source>
        <translation>Date courte</translation>
    </message>
    <message>
        <source>Medium date</source>
        <translation>Date moyenne</translation>
    </message>
    <message>
        <source>Long date and time</source>
        <translation>Date longue et heure</translation>
    </message>
</context>
<context>
    <name>VQEditingController</name>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Annuler : %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Rétablir : %1</translation>
    </message>
</context>
<context>
    <name>VQEditorView</name>
    <message>
        <source>Image canvas</source>
        <translation>Zone de l’image</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>VQExtensionSession</name>
    <message>
        <source>standard input</source>
        <translation>entrée standard</translation>
    </message>
    <message>
        <source>%1 exists; nothing written</source>
        <translation>%1 existe déjà ; rien n’a été écrit</translation>
    </message>
    <message>
        <source>standard input cannot be read</source>
        <translation>l’entrée standard ne peut pas être lue</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1 : fichier introuvable</translation>
    </message>
    <message>
        <source>%1: a folder, not an image</source>
        <translation>%1 : un dossier, pas une image</translation>
    </message>
    <message>
        <source>%1: empty, not an image</source>
        <translation>%1 : vide, pas une image</translation>
    </message>
    <message>
        <source>%1: not an image quillon-ext can read</source>
        <translation>%1 : pas une image que quillon-ext sait lire</translation>
    </message>
    <message>
        <source>the image could not be rendered</source>
        <translation>l’image n’a pas pu être rendue</translation>
    </message>
    <message>
        <source>%1: %2; nothing written</source>
        <translation>%1 : %2 ; rien n’a été écrit</translation>
    </message>
    <message>
        <source>standard output cannot be written</source>
        <translation>la sortie standard ne peut pas être écrite</translation>
    </message>
    <message>
        <source>PNG data is not written to a terminal; use --output FILE or --beside, or redirect standard output</source>
        <translation>les données PNG ne sont pas écrites dans un terminal ; utilisez --output FICHIER ou --beside, ou redirigez la sortie standard</translation>
    </message>
    <message>
        <source>the preset store %1 cannot be read; nothing written</source>
        <translation>le stock de préréglages %1 ne peut pas être lu ; rien n’a été écrit</translation>
    </message>
    <message>
        <source>no preset is stored; make one in Quillon first (nothing written)</source>
        <translation>aucun préréglage enregistré ; créez-en un d’abord dans Quillon (rien n’a été écrit)</translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation>avertissement : %1</translation>
    </message>
    <message>
        <source>no such preset</source>
        <translation>préréglage introuvable</translation>
    </message>
    <message>
        <source>cancelled; nothing written</source>
        <translation>annulé ; rien n’a été écrit</translation>
    </message>
    <message>
        <source>the PNG could not be encoded; nothing written</source>
        <translation>le PNG n’a pas pu être encodé ; rien n’a été écrit</translation>
    </message>
    <message>
        <source>no free name beside %1; nothing written</source>
        <translation>aucun nom libre à côté de %1 ; rien n’a été écrit</translation>
    </message>
</context>
<context>
    <name>VQExtensionWindow</name>
    <message>
        <source>Watermark with Quillon</source>
        <translation>Ajouter un filigrane avec Quillon</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Préréglage</translation>
    </message>
    <message>
        <source>The preset to watermark the image with</source>
        <translation>Le préréglage de filigrane à appliquer à l’image</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Watermark</source>
        <translation>Filigrane</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Remarque</translation>
    </message>
    <message>
        <source>Nothing was written</source>
        <translation>Rien n’a été écrit</translation>
    </message>
</context>
<context>
    <name>VQFileInfoViewController</name>
    <message>
        <source>File information</source>
        <translation>Informations sur le fichier</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Taille :</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Dimensions:</source>
        <translation>Dimensions :</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Dimensions</translation>
    </message>
    <message>
        <source>%1 x %2 pixels</source>
        <translation>%1 × %2 pixels</translation>
    </message>
</context>
<context>
    <name>VQImageBrowserView</name>
    <message>
        <source>Photos</source>
        <translation>Photos</translation>
    </message>
</context>
<context>
    <name>VQImageImporter</name>
    <message>
        <source>Images (%1)</source>
        <translation>Images (%1)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Open Images</source>
        <translation>Ouvrir des images</translation>
    </message>
    <message>
        <source>Open a Folder of Images</source>
        <translation>Ouvrir un dossier d’images</translation>
    </message>
</context>
<context>
    <name>VQImageWatermarkSettingsView</name>
    <message>
        <source>Picture</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Ombre</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Opacité</translation>
    </message>
    <message>
        <source>Repeat across photo</source>
        <translation>Répéter sur toute la photo</translation>
    </message>
</context>
<context>
    <name>VQImageWell</name>
    <message>
        <source>Drop a picture here</source>
        <translation>Déposez une image ici</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Choisir…</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>Choose a picture</source>
        <translation>Choisir une image</translation>
    </message>
    <message>
        <source>Clear the picture</source>
        <translation>Retirer l’image</translation>
    </message>
    <message>
        <source>Choose a Picture</source>
        <translation>Choisir une image</translation>
    </message>
    <message>
        <source>%1 is not used: %2</source>
        <translation>%1 n’est pas utilisé : %2</translation>
    </message>
    <message>
        <source>%1 is not a picture Quillon can read</source>
        <translation>%1 n’est pas une image que Quillon sait lire</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.tif *.tiff *.webp *.gif *.bmp *.heic *.avif *.svg)</source>
        <translation>Images (*.png *.jpg *.jpeg *.tif *.tiff *.webp *.gif *.bmp *.heic *.avif *.svg)</translation>
    </message>
</context>
<context>
    <name>VQIncrementPopoverView</name>
    <message>
        <source>Increment</source>
        <translation>Compteur</translation>
    </message>
    <message>
        <source>Digits:</source>
        <translation>Chiffres :</translation>
    </message>
    <message>
        <source>Number of digits</source>
        <translation>Nombre de chiffres</translation>
    </message>
</context>
<context>
    <name>VQMainController</name>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>Tout supprimer</translation>
    </message>
    <message>
        <source>About Quillon</source>
        <translation>À propos de Quillon</translation>
    </message>
    <message>
        <source>&lt;b&gt;Quillon&lt;/b&gt; %1&lt;br&gt;Watermarks for batches of photographs.&lt;br&gt;© Talvenor</source>
        <translation>&lt;b&gt;Quillon&lt;/b&gt; %1&lt;br&gt;Des filigranes pour des séries de photos.&lt;br&gt;© Talvenor</translation>
    </message>
    <message>
        <source>Quillon Help</source>
        <translation>Aide de Quillon</translation>
    </message>
    <message>
        <source>Open photos with Open (Ctrl+O), Open Folder (Ctrl+Shift+O) or by dropping them on the window.
Place watermarks on the picture; the preset applies to every photo.
Save (Ctrl+S) writes every photo, watermarked, into a folder; drag a thumbnail or the picture to a folder to save just those.

The command line: man quillon.</source>
        <translation>Ouvrez des photos avec Ouvrir (Ctrl+O), Ouvrir un dossier (Ctrl+Maj+O) ou en les déposant sur la fenêtre.
Placez les filigranes sur l’image ; le préréglage s’applique à chaque photo.
Enregistrer (Ctrl+S) écrit chaque photo, filigranée, dans un dossier ; faites glisser une vignette ou l’image vers un dossier pour n’enregistrer que celle-ci.

La ligne de commande : man quillon.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>1 file could not be added</source>
        <translation>1 fichier n’a pas pu être ajouté</translation>
    </message>
    <message>
        <source>%1 files could not be added</source>
        <translation>%1 fichiers n’ont pas pu être ajoutés</translation>
    </message>
</context>
<context>
    <name>VQMainMenu</name>
    <message>
        <source>Open Files…</source>
        <translation>Ouvrir des fichiers…</translation>
    </message>
    <message>
        <source>Open Folder…</source>
        <translation>Ouvrir un dossier…</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>Enregistrer…</translation>
    </message>
    <message>
        <source>Remove Selected Images</source>
        <translation>Retirer les images sélectionnées</translation>
    </message>
    <message>
        <source>Remove All Images</source>
        <translation>Retirer toutes les images</translation>
    </message>
    <message>
        <source>Quillon Help</source>
        <translation>Aide de Quillon</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>Envoyer un commentaire</translation>
    </message>
    <message>
        <source>About Quillon</source>
        <translation>À propos de Quillon</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
</context>
<context>
    <name>VQMainWindowLayout</name>
    <message>
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Partager</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Infos</translation>
    </message>
    <message>
        <source>File Information</source>
        <translation>Informations sur le fichier</translation>
    </message>
</context>
<context>
    <name>VQNoticeBar</name>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Close the message</source>
        <translation>Fermer le message</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>et %1 de plus</translation>
    </message>
</context>
<context>
    <name>VQPixellateWatermarkSettingsView</name>
    <message>
        <source>Intensity</source>
        <translation>Intensité</translation>
    </message>
</context>
<context>
    <name>VQPopUpButtonCell</name>
    <message>
        <source>Pop-up button</source>
        <translation>Menu local</translation>
    </message>
</context>
<context>
    <name>VQPresetManagementViewController</name>
    <message>
        <source>Presets</source>
        <translation>Préréglages</translation>
    </message>
    <message>
        <source>Add preset</source>
        <translation>Ajouter un préréglage</translation>
    </message>
    <message>
        <source>Add a preset</source>
        <translation>Ajouter un préréglage</translation>
    </message>
    <message>
        <source>Duplicate preset</source>
        <translation>Dupliquer le préréglage</translation>
    </message>
    <message>
        <source>Duplicate the selected preset</source>
        <translation>Dupliquer le préréglage sélectionné</translation>
    </message>
    <message>
        <source>Remove preset</source>
        <translation>Supprimer le préréglage</translation>
    </message>
    <message>
        <source>Remove the selected preset</source>
        <translation>Supprimer le préréglage sélectionné</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Importer…</translation>
    </message>
    <message>
        <source>Import a preset</source>
        <translation>Importer un préréglage</translation>
    </message>
    <message>
        <source>Import a preset from a JSON file</source>
        <translation>Importer un préréglage depuis un fichier JSON</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exporter…</translation>
    </message>
    <message>
        <source>Export the preset</source>
        <translation>Exporter le préréglage</translation>
    </message>
    <message>
        <source>Export the selected preset as a JSON file</source>
        <translation>Exporter le préréglage sélectionné dans un fichier JSON</translation>
    </message>
    <message>
        <source>Preset Name</source>
        <translation>Nom du préréglage</translation>
    </message>
    <message>
        <source>%1 - Copy</source>
        <translation>%1 – copie</translation>
    </message>
    <message>
        <source>no preset is selected</source>
        <translation>aucun préréglage n’est sélectionné</translation>
    </message>
    <message>
        <source>Import a Preset</source>
        <translation>Importer un préréglage</translation>
    </message>
    <message>
        <source>Presets (*.json)</source>
        <translation>Préréglages (*.json)</translation>
    </message>
    <message>
        <source>%1 could not be imported: %2</source>
        <translation>%1 n’a pas pu être importé : %2</translation>
    </message>
    <message>
        <source>Export the Preset</source>
        <translation>Exporter le préréglage</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 n’a pas pu être écrit : %2</translation>
    </message>
</context>
<context>
    <name>VQPresetStoreAlert</name>
    <message>
        <source>Presets cannot be read</source>
        <translation>Impossible de lire les préréglages</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>What happened</source>
        <translation>Ce qui s’est passé</translation>
    </message>
    <message>
        <source>What happens next</source>
        <translation>Ce qui va se passer</translation>
    </message>
    <message>
        <source>Technical details</source>
        <translation>Détails techniques</translation>
    </message>
    <message>
        <source>Technical reason</source>
        <translation>Raison technique</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problème</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Keep working</source>
        <translation>Continuer à travailler</translation>
    </message>
    <message>
        <source>Quillon cannot read your presets</source>
        <translation>Quillon ne peut pas lire vos préréglages</translation>
    </message>
    <message>
        <source>The file that keeps your presets cannot be read:
%1

%2 Nothing has been changed or deleted.</source>
        <translation>Le fichier qui contient vos préréglages ne peut pas être lu :
%1

%2 Rien n’a été modifié ni supprimé.</translation>
    </message>
    <message>
        <source>Keep Working moves the file aside as “%1”, in the same folder, and starts with a new Default preset. The pictures of its watermarks stay where they are. Quit leaves everything as it is.</source>
        <translation>« Continuer avec de nouveaux préréglages » met le fichier de côté sous le nom « %1 », dans le même dossier, et repart d’un nouveau préréglage « Default ». Les images de ses filigranes restent où elles sont. « Quitter » laisse tout en l’état.</translation>
    </message>
    <message>
        <source>Keep Working with New Presets</source>
        <translation>Continuer avec de nouveaux préréglages</translation>
    </message>
    <message>
        <source>Your presets file was changed and cannot be read</source>
        <translation>Votre fichier de préréglages a été modifié et ne peut pas être lu</translation>
    </message>
    <message>
        <source>Another program wrote the file that keeps your presets, and Quillon cannot read it now:
%1

%2 The presets in this window are as they were, and nothing has been saved over the file.</source>
        <translation>Un autre programme a écrit le fichier qui contient vos préréglages, et Quillon ne peut plus le lire :
%1

%2 Les préréglages de cette fenêtre sont restés tels quels, et rien n’a été enregistré par-dessus le fichier.</translation>
    </message>
    <message>
        <source>Keep Working moves that file aside as “%1”, in the same folder, and saves the presets of this window. Quit leaves the file as it is; changes made in this window since it was last saved are then lost.</source>
        <translation>« Continuer » met ce fichier de côté sous le nom « %1 », dans le même dossier, et enregistre les préréglages de cette fenêtre. « Quitter » laisse le fichier en l’état ; les modifications faites dans cette fenêtre depuis le dernier enregistrement sont alors perdues.</translation>
    </message>
    <message>
        <source>Keep Working</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>No further reason was given.</source>
        <translation>Aucune autre raison n’a été donnée.</translation>
    </message>
    <message>
        <source>Quillon is not allowed to read it.</source>
        <translation>Quillon n’a pas le droit de le lire.</translation>
    </message>
    <message>
        <source>It looks cut short, as a crash or a full disk can leave a file while it is written.</source>
        <translation>Il semble tronqué, comme peut l’être un fichier interrompu en cours d’écriture par un plantage ou un disque plein.</translation>
    </message>
    <message>
        <source>It is not a presets file: another program may have written over it.</source>
        <translation>Ce n’est pas un fichier de préréglages : un autre programme l’a peut-être écrasé.</translation>
    </message>
    <message>
        <source>It holds something other than a list of presets.</source>
        <translation>Il contient autre chose qu’une liste de préréglages.</translation>
    </message>
    <message>
        <source>It holds kinds of content this version of Quillon does not know, perhaps from a newer version.</source>
        <translation>Il contient des types de contenu que cette version de Quillon ne connaît pas, peut-être d’une version plus récente.</translation>
    </message>
    <message>
        <source>Its content is damaged.</source>
        <translation>Son contenu est endommagé.</translation>
    </message>
    <message>
        <source>The file could not be moved aside (%1). Nothing was changed.</source>
        <translation>Le fichier n’a pas pu être mis de côté (%1). Rien n’a été modifié.</translation>
    </message>
</context>
<context>
    <name>VQPresetStoreBanner</name>
    <message>
        <source>Presets not saved</source>
        <translation>Préréglages non enregistrés</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Why</source>
        <translation>Raison</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Changes to your presets cannot be saved now</source>
        <translation>Les modifications de vos préréglages ne peuvent pas être enregistrées pour l’instant</translation>
    </message>
    <message>
        <source>Quillon cannot write %1: %2. Your changes stay in this window and in Undo, and are saved as soon as the file can be written.</source>
        <translation>Quillon ne peut pas écrire %1 : %2. Vos modifications restent dans cette fenêtre et dans « Annuler », et sont enregistrées dès que le fichier peut être écrit.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Pictures missing</source>
        <translation>Images manquantes</translation>
    </message>
    <message>
        <source>The picture of one watermark is missing</source>
        <translation>L’image d’un filigrane est manquante</translation>
    </message>
    <message numerus="yes">
        <source>The pictures of %n watermarks are missing</source>
        <translation>
            <numerusform>L’image de %n filigrane est manquante</numerusform>
            <numerusform>Les images de %n filigranes sont manquantes</numerusform>
        </translation>
    </message>
    <message>
        <source>Missing from %1. A watermark without its picture shows nothing until a picture is chosen for it again; the presets themselves are intact.</source>
        <translation>Absente de %1. Un filigrane sans son image n’affiche rien tant qu’une image n’est pas de nouveau choisie pour lui ; les préréglages eux-mêmes sont intacts.</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Ignorer</translation>
    </message>
</context>
<context>
    <name>VQPresetViewController</name>
    <message>
        <source>Current preset</source>
        <translation>Préréglage actuel</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Préréglages</translation>
    </message>
    <message>
        <source>Choose, add, duplicate, rename or remove presets</source>
        <translation>Choisir, ajouter, dupliquer, renommer ou supprimer des préréglages</translation>
    </message>
    <message>
        <source>Add text</source>
        <translation>Ajouter un texte</translation>
    </message>
    <message>
        <source>Add a text: click on the photo to place it</source>
        <translation>Ajouter un texte : cliquez sur la photo pour le placer</translation>
    </message>
    <message>
        <source>Add image</source>
        <translation>Ajouter une image</translation>
    </message>
    <message>
        <source>Add a picture</source>
        <translation>Ajouter une image</translation>
    </message>
    <message>
        <source>Add square</source>
        <translation>Ajouter un rectangle</translation>
    </message>
    <message>
        <source>Add a square: click on the photo to place it</source>
        <translation>Ajouter un rectangle : cliquez sur la photo pour le placer</translation>
    </message>
    <message>
        <source>Add circle</source>
        <translation>Ajouter une ellipse</translation>
    </message>
    <message>
        <source>Add a circle: click on the photo to place it</source>
        <translation>Ajouter une ellipse : cliquez sur la photo pour la placer</translation>
    </message>
    <message>
        <source>Add strikethrough</source>
        <translation>Ajouter un barré</translation>
    </message>
    <message>
        <source>Strike the photo through</source>
        <translation>Barrer la photo</translation>
    </message>
    <message>
        <source>Add arrow</source>
        <translation>Ajouter une flèche</translation>
    </message>
    <message>
        <source>Add an arrow: click on the photo to place it</source>
        <translation>Ajouter une flèche : cliquez sur la photo pour la placer</translation>
    </message>
    <message>
        <source>Add pixellation</source>
        <translation>Ajouter une pixellisation</translation>
    </message>
    <message>
        <source>Pixellate a part: click on the photo to place it</source>
        <translation>Pixelliser une zone : cliquez sur la photo pour la placer</translation>
    </message>
    <message>
        <source>Resize when saving</source>
        <translation>Redimensionner à l’enregistrement</translation>
    </message>
    <message>
        <source>Resize by</source>
        <translation>Redimensionner de</translation>
    </message>
    <message>
        <source>Resize to</source>
        <translation>Redimensionner à</translation>
    </message>
    <message>
        <source>Resize in</source>
        <translation>Redimensionner en</translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>pixels</translation>
    </message>
    <message>
        <source>percent</source>
        <translation>pour cent</translation>
    </message>
    <message>
        <source>Remove location data</source>
        <translation>Supprimer les données de localisation</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Préréglage</translation>
    </message>
    <message>
        <source>Open a photo first: watermarks are placed on it</source>
        <translation>Ouvrez d’abord une photo : les filigranes se placent dessus</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Taille</translation>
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
        <translation>Usage : quillon presets [list] [--container DIR]
        quillon presets export NAME [--container DIR]
        quillon presets import FILE [--container DIR]

list     les noms des préréglages enregistrés, un par ligne, dans l’ordre du stock
export   un préréglage en JSON sur la sortie standard (format : docs/presets-json.md)
import   ajoute au stock le préréglage d’un fichier JSON
</translation>
    </message>
    <message>
        <source>Try &apos;quillon presets --help&apos;.</source>
        <translation>Essayez « quillon presets --help ».</translation>
    </message>
    <message>
        <source>wrong number of arguments for &apos;%1&apos;</source>
        <translation>nombre d’arguments incorrect pour « %1 »</translation>
    </message>
    <message>
        <source>unknown action &apos;%1&apos;</source>
        <translation>action inconnue « %1 »</translation>
    </message>
    <message>
        <source>the preset store %1 cannot be read</source>
        <translation>le stock de préréglages %1 ne peut pas être lu</translation>
    </message>
    <message>
        <source>no preset named &quot;%1&quot;</source>
        <translation>aucun préréglage nommé « %1 »</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>impossible de lire %1 : %2</translation>
    </message>
    <message>
        <source>%1: too large to be a preset</source>
        <translation>%1 : trop volumineux pour être un préréglage</translation>
    </message>
    <message>
        <source>the preset store could not be written</source>
        <translation>le stock de préréglages n’a pas pu être écrit</translation>
    </message>
    <message>
        <source>Imported &quot;%1&quot;</source>
        <translation>« %1 » importé</translation>
    </message>
    <message>
        <source>presets that could not be read are kept in %1</source>
        <translation>les préréglages qui n’ont pas pu être lus sont conservés dans %1</translation>
    </message>
</context>
<context>
    <name>VQSaveAccessory</name>
    <message>
        <source>File name pattern</source>
        <translation>Modèle de nom de fichier</translation>
    </message>
    <message>
        <source>Tokens:</source>
        <translation>Éléments :</translation>
    </message>
    <message>
        <source>Tokens</source>
        <translation>Éléments</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>Nom de fichier :</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Nom de fichier</translation>
    </message>
    <message>
        <source>Example file name</source>
        <translation>Exemple de nom de fichier</translation>
    </message>
    <message>
        <source>Drag tokens into the file name; type text between them. Right-click “increment” or “date” to configure.</source>
        <translation>Faites glisser des éléments dans le nom de fichier et tapez du texte entre eux. Clic droit sur « compteur » ou « date » pour les régler.</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Régler</translation>
    </message>
    <message>
        <source>Example: %1</source>
        <translation>Exemple : %1</translation>
    </message>
</context>
<context>
    <name>VQSavePanel</name>
    <message>
        <source>Save the watermarked images</source>
        <translation>Enregistrer les images filigranées</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Choisir…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Dossier :</translation>
    </message>
    <message>
        <source>Choose a Folder</source>
        <translation>Choisir un dossier</translation>
    </message>
</context>
<context>
    <name>VQSaveProgressController</name>
    <message>
        <source>Saving images</source>
        <translation>Enregistrement des images</translation>
    </message>
    <message>
        <source>File being saved</source>
        <translation>Fichier en cours d’enregistrement</translation>
    </message>
    <message>
        <source>Images saved</source>
        <translation>Images enregistrées</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Images not saved</source>
        <translation>Images non enregistrées</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Saving %1</source>
        <translation>Enregistrement de %1</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>Image %1</source>
        <translation>Image %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>not written</source>
        <translation>non écrite</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Quit while saving</source>
        <translation>Quitter pendant l’enregistrement</translation>
    </message>
    <message>
        <source>Keep Working</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Keep working</source>
        <translation>Continuer à travailler</translation>
    </message>
    <message>
        <source>Stop and Quit</source>
        <translation>Arrêter et quitter</translation>
    </message>
    <message>
        <source>Stop saving and quit</source>
        <translation>Arrêter l’enregistrement et quitter</translation>
    </message>
    <message>
        <source>Finish, Then Quit</source>
        <translation>Terminer, puis quitter</translation>
    </message>
    <message>
        <source>Finish saving, then quit</source>
        <translation>Terminer l’enregistrement, puis quitter</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Afficher dans le dossier</translation>
    </message>
    <message>
        <source>Show the saved images in their folder</source>
        <translation>Afficher les images enregistrées dans leur dossier</translation>
    </message>
    <message>
        <source>Quillon quits when the images are saved</source>
        <translation>Quillon se fermera une fois les images enregistrées</translation>
    </message>
    <message>
        <source>Stopping: the images being written are finished first</source>
        <translation>Arrêt en cours : les images en cours d’écriture sont d’abord terminées</translation>
    </message>
    <message>
        <source>The save is not finished: %1 of %2 images are written. Quit anyway?</source>
        <translation>L’enregistrement n’est pas terminé : %1 images sur %2 sont écrites. Quitter quand même ?</translation>
    </message>
    <message>
        <source>%1 of %2 saved</source>
        <translation>%1 sur %2 enregistrées</translation>
    </message>
    <message>
        <source>1 image could not be saved</source>
        <translation>1 image n’a pas pu être enregistrée</translation>
    </message>
    <message>
        <source>%1 images could not be saved</source>
        <translation>%1 images n’ont pas pu être enregistrées</translation>
    </message>
    <message>
        <source>%1; these were not:</source>
        <translation>%1 ; celles-ci non :</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
</context>
<context>
    <name>VQSegmentedCell</name>
    <message>
        <source>Resize constraint</source>
        <translation>Redimensionner selon</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Largeur</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Hauteur</translation>
    </message>
    <message>
        <source>Nothing selected</source>
        <translation>Aucune sélection</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 sélectionné</translation>
    </message>
</context>
<context>
    <name>VQShapeWatermarkSettingsView</name>
    <message>
        <source>Outline</source>
        <translation>Contour</translation>
    </message>
    <message>
        <source>Outline colour</source>
        <translation>Couleur du contour</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Remplissage</translation>
    </message>
    <message>
        <source>Fill colour</source>
        <translation>Couleur de remplissage</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>Épaisseur</translation>
    </message>
    <message>
        <source>Line dash</source>
        <translation>Pointillé</translation>
    </message>
    <message>
        <source>Line dash stepper</source>
        <translation>Réglage du pointillé</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Ombre</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Opacité</translation>
    </message>
</context>
<context>
    <name>VQShareController</name>
    <message>
        <source>Copy Image</source>
        <translation>Copier l’image</translation>
    </message>
    <message>
        <source>Send by E-mail…</source>
        <translation>Envoyer par e-mail…</translation>
    </message>
    <message>
        <source>Open With Default Application</source>
        <translation>Ouvrir avec l’application par défaut</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>Enregistrer sous…</translation>
    </message>
    <message>
        <source>Save the Image Into</source>
        <translation>Enregistrer l’image dans</translation>
    </message>
    <message>
        <source>Quillon 2 Feedback</source>
        <translation>Commentaires sur Quillon 2</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>Envoyer un commentaire</translation>
    </message>
    <message>
        <source>Please write to %1.</source>
        <translation>Écrivez-nous à %1.</translation>
    </message>
</context>
<context>
    <name>VQStrikethroughWatermarkSettingsView</name>
    <message>
        <source>Colour</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>Line colour</source>
        <translation>Couleur du trait</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>Épaisseur</translation>
    </message>
    <message>
        <source>Line dash</source>
        <translation>Pointillé</translation>
    </message>
    <message>
        <source>Line dash stepper</source>
        <translation>Réglage du pointillé</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Opacité</translation>
    </message>
</context>
<context>
    <name>VQTextFieldCell</name>
    <message>
        <source>Text field</source>
        <translation>Champ de texte</translation>
    </message>
</context>
<context>
    <name>VQTextWatermarkSettingsView</name>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Insert ©</source>
        <translation>Insérer ©</translation>
    </message>
    <message>
        <source>Append the copyright sign</source>
        <translation>Ajouter le symbole de copyright</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Police</translation>
    </message>
    <message>
        <source>Font family</source>
        <translation>Famille de police</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>Font style</source>
        <translation>Style de police</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Taille de police</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>Text colour</source>
        <translation>Couleur du texte</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Ombre</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Opacité</translation>
    </message>
    <message>
        <source>{…}</source>
        <translation>{…}</translation>
    </message>
    <message>
        <source>Insert a value from the photo</source>
        <translation>Insérer une valeur de la photo</translation>
    </message>
    <message>
        <source>Insert a value filled in from each photo: its file name, date, camera, lens, author or copyright</source>
        <translation>Insérer une valeur tirée de chaque photo : son nom de fichier, sa date, son appareil, son objectif, son auteur ou son copyright</translation>
    </message>
    <message>
        <source>Repeat across photo</source>
        <translation>Répéter sur toute la photo</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nom de fichier</translation>
    </message>
    <message>
        <source>Date Taken</source>
        <translation>Date de prise de vue</translation>
    </message>
    <message>
        <source>Year Taken</source>
        <translation>Année de prise de vue</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Appareil photo</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Objectif</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Auteur</translation>
    </message>
    <message>
        <source>Copyright Notice</source>
        <translation>Mention de copyright</translation>
    </message>
</context>
<context>
    <name>VQTileSettingsControls</name>
    <message>
        <source>Repeat across photo</source>
        <translation>Répéter sur toute la photo</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>Angle of the tiles</source>
        <translation>Angle des répétitions</translation>
    </message>
    <message>
        <source>Spacing</source>
        <translation>Espacement</translation>
    </message>
    <message>
        <source>Spacing between the tiles</source>
        <translation>Espacement entre les répétitions</translation>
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
        <translation>Saisie</translation>
    </message>
    <message>
        <source>Add Presets</source>
        <translation>Ajouter des préréglages</translation>
    </message>
    <message>
        <source>Add Preset</source>
        <translation>Ajouter un préréglage</translation>
    </message>
    <message>
        <source>Remove Presets</source>
        <translation>Supprimer des préréglages</translation>
    </message>
    <message>
        <source>Remove Preset</source>
        <translation>Supprimer un préréglage</translation>
    </message>
    <message>
        <source>Reorder Presets</source>
        <translation>Réordonner les préréglages</translation>
    </message>
    <message>
        <source>Change Presets</source>
        <translation>Modifier les préréglages</translation>
    </message>
    <message>
        <source>Rename Preset</source>
        <translation>Renommer le préréglage</translation>
    </message>
    <message>
        <source>Change Resizing</source>
        <translation>Modifier le redimensionnement</translation>
    </message>
    <message>
        <source>Change Location Data</source>
        <translation>Modifier les données de localisation</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>Ajouter %1</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>Supprimer %1</translation>
    </message>
    <message>
        <source>Reorder Watermarks</source>
        <translation>Réordonner les filigranes</translation>
    </message>
    <message>
        <source>Change Watermarks</source>
        <translation>Modifier les filigranes</translation>
    </message>
</context>
<context>
    <name>VQWatermarkCommand</name>
    <message>
        <source>Try &apos;quillon watermark --help&apos;.</source>
        <translation>Essayez « quillon watermark --help ».</translation>
    </message>
    <message>
        <source>no image or folder given</source>
        <translation>aucune image ni aucun dossier indiqué</translation>
    </message>
    <message>
        <source>no destination given (--to DIR)</source>
        <translation>aucune destination indiquée (--to DIR)</translation>
    </message>
    <message>
        <source>--digits takes a number from 0 to 32</source>
        <translation>--digits attend un nombre de 0 à 32</translation>
    </message>
    <message>
        <source>--date-style takes 0, 1 or 2</source>
        <translation>--date-style attend 0, 1 ou 2</translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to 256</source>
        <translation>--jobs attend un nombre de 1 à 256</translation>
    </message>
    <message>
        <source>--max-pixels takes a positive number</source>
        <translation>--max-pixels attend un nombre positif</translation>
    </message>
    <message>
        <source>--shard takes K/N with 0 &lt;= K &lt; N</source>
        <translation>--shard attend K/N avec 0 &lt;= K &lt; N</translation>
    </message>
    <message>
        <source>cannot write into %1: %2</source>
        <translation>impossible d’écrire dans %1 : %2</translation>
    </message>
    <message>
        <source>the preset store %1 cannot be read</source>
        <translation>le stock de préréglages %1 ne peut pas être lu</translation>
    </message>
    <message>
        <source>the preset store %1 holds no preset</source>
        <translation>le stock de préréglages %1 ne contient aucun préréglage</translation>
    </message>
    <message>
        <source>warning: no preset named &quot;%1&quot;; using &quot;%2&quot;</source>
        <translation>avertissement : aucun préréglage nommé « %1 » ; « %2 » est utilisé</translation>
    </message>
    <message>
        <source>cannot write the report %1: %2</source>
        <translation>impossible d’écrire le rapport %1 : %2</translation>
    </message>
    <message>
        <source>no such file or folder</source>
        <translation>fichier ou dossier introuvable</translation>
    </message>
    <message>
        <source>not an image Quillon can read</source>
        <translation>pas une image que Quillon sait lire</translation>
    </message>
    <message>
        <source>the file can no longer be read</source>
        <translation>le fichier ne peut plus être lu</translation>
    </message>
    <message>
        <source>the same file as another in the list</source>
        <translation>le même fichier qu’un autre de la liste</translation>
    </message>
    <message>
        <source>(image %1)</source>
        <translation>(image %1)</translation>
    </message>
    <message>
        <source>%1 image written</source>
        <translation>%1 image écrite</translation>
    </message>
    <message>
        <source>%1 images written</source>
        <translation>%1 images écrites</translation>
    </message>
    <message>
        <source>(%1 with warnings)</source>
        <translation>(%1 avec avertissements)</translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation>%1 ignorée(s)</translation>
    </message>
    <message>
        <source>%1 not written</source>
        <translation>%1 en échec</translation>
    </message>
    <message>
        <source>%1 other file left alone</source>
        <translation>%1 autre fichier laissé tel quel</translation>
    </message>
    <message>
        <source>%1 other files left alone</source>
        <translation>%1 autres fichiers laissés tels quels</translation>
    </message>
    <message>
        <source>in %1 (preset &quot;%2&quot;)</source>
        <translation>en %1 (préréglage « %2 »)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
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
        <translation>Usage : quillon watermark PATH... --to DIR [OPTIONS]
        quillon watermark PATH... --to DIR --text TEXT | --logo FILE [OPTIONS DE MARQUE]

Applique un filigrane à chaque fichier image et à chaque image de chaque dossier
(sous-dossiers compris), selon un préréglage enregistré ou selon les marques décrites
par les options, et écrit les résultats dans DIR, chacun dans son propre format. Rien
n’est jamais écrasé dans DIR : à un nom déjà pris s’ajoute « _Watermarked_N ».

Options :
  --to DIR             le dossier où écrire (doit exister)
  --preset NAME        le préréglage à appliquer (par défaut : le premier enregistré)
  --pattern TOKENS     noms de sortie formés d’éléments séparés par des virgules :
                       filename, increment, date ou tout texte littéral
                       (p. ex. filename,-,increment)
  --digits N           nombre minimal de chiffres du compteur (par défaut 3)
  --date-style 0|1|2   date courte, date moyenne, ou date longue et heure (par défaut 0)
  --jobs N             images écrites en même temps (par défaut : le nombre de processeurs)
  --max-pixels N       refuser les images de plus de pixels que cela (par défaut 250000000)
  --container DIR      le dossier qui contient Quillon/presets.bin
  --quiet              pas de ligne de progression
  --shard K/N          ne prendre que les images aux positions p telles que p mod N = K
                       (0 &lt;= K &lt; N)
  --skip-existing      un nom de sortie qui contient déjà un fichier complet est ignoré
                       comme déjà traité
  --report FILE        ajouter à FILE une ligne JSON par image

%1
Exemples :
  quillon watermark ~/Pictures/trip --to ~/out --text &apos;© {year} {artist}&apos;
  quillon watermark *.jpg --to out --logo logo.svg --position top-left --size 0.15 \
      --resize 2048 --strip-location
  quillon watermark shoot/ --to proofs --text PROOF --tile --angle 30 --opacity 0.3 \
      --save-preset Proofs

Les chemins peuvent être donnés sous forme d’URL file://. Chaque exécution prend les
images (fichiers indiqués et images trouvées dans les dossiers) dans un seul ordre, trié
par chemin complet, et nomme les sorties d’après cette liste entière : un compteur est la
position dans la liste, et les noms qui s’y répètent sont numérotés dans l’ordre de la
liste. Sans --shard ni --skip-existing, un nom déjà pris dans DIR reçoit le
« _Watermarked_N » libre suivant ; avec l’une ou l’autre, un fichier existant n’est jamais
écrasé : il est ignoré comme déjà traité (--skip-existing) ou signalé comme « exists ».

Code de sortie : 0 tout écrit ou ignoré comme déjà traité, 1 certaines non écrites,
2 rien n’a pu démarrer.
</translation>
    </message>
    <message>
        <source>--preset cannot be mixed with --text, --logo and the options that go with them</source>
        <translation>--preset ne peut pas être combiné avec --text, --logo et les options qui les accompagnent</translation>
    </message>
    <message>
        <source>presets that could not be read are kept in %1</source>
        <translation>les préréglages qui n’ont pas pu être lus sont conservés dans %1</translation>
    </message>
    <message>
        <source>--save-preset: a preset named &quot;%1&quot; exists (add --replace to replace it)</source>
        <translation>--save-preset : un préréglage nommé « %1 » existe déjà (ajoutez --replace pour le remplacer)</translation>
    </message>
</context>
<context>
    <name>VQWatermarkSettingsView</name>
    <message>
        <source>Show settings</source>
        <translation>Afficher les réglages</translation>
    </message>
    <message>
        <source>Show or hide this watermark&apos;s settings</source>
        <translation>Afficher ou masquer les réglages de ce filigrane</translation>
    </message>
    <message>
        <source>Watermark</source>
        <translation>Filigrane</translation>
    </message>
    <message>
        <source>Hide watermark</source>
        <translation>Masquer le filigrane</translation>
    </message>
    <message>
        <source>Hide or show this watermark</source>
        <translation>Masquer ou afficher ce filigrane</translation>
    </message>
</context>
<context>
    <name>VQWatermarkTableView</name>
    <message>
        <source>Watermarks</source>
        <translation>Filigranes</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>VQWindowButton</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Minimise</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>Maximise</source>
        <translation>Agrandir</translation>
    </message>
</context>
</TS>
