# cmake -DFACTS=FILE -DTEMPLATE=FILE -DOUTPUT=FOLDER -DVERSION=V
#   -DPROGRAMS="keldra;vansor" -P documents.cmake
# Writes the documents a player gets, all from one text with the
# differences as parameters: KELDRA.DOC and VANSOR.DOC for the DOS
# programs, KELDRA.TXT and VANSOR.TXT for the Windows ones (both CR LF,
# printable ASCII). Each game's facts come from its profile, as
# profile-facts printed them into FACTS; the folder the documents'
# examples use is the documents' own.
cmake_policy(VERSION 3.20)
include(${FACTS})
if(NOT PROFILE_PROGRAMS STREQUAL PROGRAMS)
  message(FATAL_ERROR "the profiles are for ${PROFILE_PROGRAMS}, the build's programs are ${PROGRAMS}")
endif()
set(DOC_keldra_FOLDER REDBARON)
set(DOC_vansor_FOLDER ACES)
foreach(program ${PROGRAMS})
  set(target ${PROFILE_${program}_TARGET})
  string(REGEX REPLACE "\\.EXE$" ".BAK" DOC_${program}_BACKUP "${target}")
  if(PROFILE_${program}_GUARDED)
    set(DOC_${program}_ZERO_NOTE "All but one: one byte of ${target} that holds more than ${PROFILE_GUARD_LIMIT} is set to
${PROFILE_GUARD_BYTE} by every run that writes the file, a run with 0 included, even on
a copy that was never patched. So 0 does not give you ${target} back
byte for byte: only your backup does.")
  else()
    set(DOC_${program}_ZERO_NOTE "${target} then holds the game's own bytes again, exactly as the game
shipped them.")
  endif()
endforeach()

# What the DOS text says.
set(DOC_dos_SUFFIX DOC)
set(DOC_dos_TITLE_PLATFORM "")
set(DOC_dos_WHERE "RUNNING IT IN DOSBOX

Most players run the game in DOSBox. Put @PROGRAM@.COM into the game's
folder on your computer. Start DOSBox, give it the folder that holds
your games as drive C:, go to the game's folder and run the program:

    MOUNT C C:\\GAMES          (on Windows)
    MOUNT C ~/games           (on Linux or macOS)
    C:
    CD @FOLDER@
    @PROGRAM@ 5

Then start the game as usual. A game kept on a floppy or hard-disk
image mounted with IMGMOUNT is patched the same way. The image file
itself must be one that DOSBox may write: DOSBox 0.74 does not mount an
image file it may not write (\"Can't create drive from file.\"), and a
DOSBox that mounts one all the same may keep the writes in its memory
only, so that the screen says \"Patch Complete\" but the image on your
disk keeps the old bytes once DOSBox ends.

To read this document: DOSBox 0.74 has no MORE command, and TYPE
@DOCNAME@ shows it all at once, too fast to read. Open @DOCNAME@ on
your computer instead, with any text editor: it is a plain text file,
and it is in the folder that DOSBox mounted.

RUNNING IT ON A DOS PC

Put @PROGRAM@.COM into the game's folder, go to that folder and type
@PROGRAM@ 5, as in DOSBox.

The program needs a 386 or later and MS-DOS 3.1 or later, or DOSBox.
On an older processor it says \"Needs a 386 or later processor.\" and
ends with code 242, changing nothing. Keep the command short: DOSBox
0.74 passes a program at most 126 characters after its name and cuts
the rest, so a longer command line is refused with the syntax screen;
FreeDOS does not start the program at all (\"Line too long.\").")
set(DOC_dos_SCREEN_WIDTH "The screens are 80 columns wide, as the PC's usual text mode is. In
a 40-column text mode each longer line goes on in the next row, and
the top of the warning scrolls out of view; the program works all the
same.")
set(DOC_dos_READ_ONLY_FIX "under DOS, make
         it writable with ATTRIB -R @TARGET@. DOSBox 0.74 ignores
         ATTRIB on a mounted folder: there, make the file writable on
         your computer (chmod u+w @TARGET@ on Linux; on Windows, clear
         Read-only in the file's Properties)")
set(DOC_dos_EXIT_TEST "The program ends with one of these codes, which a batch file can test
with IF ERRORLEVEL:")
set(DOC_dos_CODES_AFTER_5 "")
set(DOC_dos_CODES_AFTER_162 "\n    200  divide error")
set(DOC_dos_CODES_AFTER_203 "\n    242  the processor is older than a 386")
set(DOC_dos_CODE_255 "Ctrl-Break ended the run; so does Ctrl-C when DOS itself
         notices it, while it works for the program")
set(DOC_dos_CODES_NOTE "Other codes from 150 to 181 are disk errors (150 plus the error number
DOS reports). Ctrl-C typed at the prompt is a key like any other: it
cancels, and the code is 0.")

# What the Windows text says.
set(DOC_windows_SUFFIX TXT)
set(DOC_windows_TITLE_PLATFORM " (Windows)")
set(DOC_windows_WHERE "IF YOU PLAY IN DOSBOX

Most players run the game in DOSBox. The game's folder is then the
folder on your computer that DOSBox mounts as a drive: patch @TARGET@
there with this program before you start DOSBox, as below, or use the
DOS package of this program (@PROGRAM@.COM) inside DOSBox.

HOW TO RUN IT

Put @PROGRAM@.EXE into the game's folder. It needs the dead zone value
after its name, as below.

Double-clicked, @PROGRAM@.EXE opens a window of its own: with no value,
it shows how to call it. After every run in such a window the program
writes \"Press any key to close this window.\" under its last screen,
and the window stays until you press a key. To give the value without
a Command Prompt, use one of these:

  - A shortcut: make a shortcut to @PROGRAM@.EXE, open its Properties
    and add a blank and the value at the end of Target, so that it
    ends in @PROGRAM@.EXE 5 (after the closing quote if it has
    quotes). Its \"Start in\" must be the game's folder. Then
    double-click the shortcut.
  - A batch file: in the game's folder, make a text file PATCH.BAT
    that holds these two lines, and double-click it:

        @PROGRAM@ 5
        PAUSE

    PAUSE keeps the window open at the end.

From a Command Prompt, go to the game's folder and type the command:

    CD /D C:\\GAMES\\@FOLDER@
    @PROGRAM@ 5

CD /D changes the drive and the folder at once; CD without /D, typed
on another drive, changes that drive's folder and leaves you on the
drive you were on. From a Command Prompt or a batch file, the program
ends at once after its last screen.

The program is a console program for 64-bit Windows; on 32-bit
Windows, use the DOS package in DOSBox. It also runs under Wine on
Linux.")
set(DOC_windows_SCREEN_WIDTH "The screens are 80 columns wide: the window must be at least that
wide. In a narrower one each longer line goes on in the next row, and
the top of the warning scrolls out of view.")
set(DOC_windows_READ_ONLY_FIX "right-click
         @TARGET@, choose Properties and clear Read-only")
set(DOC_windows_EXIT_TEST "The program ends with one of these codes. Right after a run, the
Command Prompt shows it with ECHO %ERRORLEVEL%, and a batch file can
test it with IF ERRORLEVEL:")
set(DOC_windows_CODES_AFTER_5 "
     32  another program has the file open and shares it with nobody
     33  another run of the program, or another program, holds a lock
         on the file (under Wine, another program's lock on a part of
         the file does not stop a run: Wine does not enforce such
         locks; Windows does)")
set(DOC_windows_CODES_AFTER_162 "")
set(DOC_windows_CODES_AFTER_203 "
    240  no console: the program was not started in a console window
    241  another error of the system")
set(DOC_windows_CODE_255 "Ctrl-C or Ctrl-Break ended the run, or the window was closed")
set(DOC_windows_CODES_NOTE "Ctrl-C, Ctrl-Break or closing the window while the patch is being
written take effect once it is written.")

foreach(platform dos windows)
  foreach(program ${PROGRAMS})
    string(TOUPPER ${program} PROGRAM)
    set(GAME ${PROFILE_${program}_GAME})
    set(TARGET ${PROFILE_${program}_TARGET})
    set(BACKUP ${DOC_${program}_BACKUP})
    set(FOLDER ${DOC_${program}_FOLDER})
    set(DOCNAME ${PROGRAM}.${DOC_${platform}_SUFFIX})
    # The line ends inside a part become CR LF here: configure_file turns
    # only the template's own line ends.
    string(REPLACE "\n" "\r\n" ZERO_NOTE "${DOC_${program}_ZERO_NOTE}")
    foreach(part TITLE_PLATFORM WHERE SCREEN_WIDTH READ_ONLY_FIX EXIT_TEST CODES_AFTER_5
                 CODES_AFTER_162 CODES_AFTER_203 CODE_255 CODES_NOTE)
      string(CONFIGURE "${DOC_${platform}_${part}}" text @ONLY)
      string(REPLACE "\n" "\r\n" ${part} "${text}")
    endforeach()
    configure_file(${TEMPLATE} ${OUTPUT}/${DOCNAME} @ONLY NEWLINE_STYLE CRLF)
  endforeach()
endforeach()
