/* until.cmd: repeats a debugger command until its answer changes, then shows the answer
   before and after; for waiting on a counter, a flag, a lock word or a register.

   *until [-n MOST] COMMAND
     MOST     the most repeats (default 100)
     COMMAND  the debugger command, for example: db 30:30400 l4 */
parse arg line
line = strip(line)
most = 100
if word(line, 1) == '-n' then do
  most = word(line, 2)
  line = subword(line, 3)
end
if line = '' | \datatype(most, 'W') then do
  say 'usage: *until [-n MOST] COMMAND'
  exit
end
first = answer(line)
do repeats = 1 to most
  now = answer(line)
  if now \== first then do
    say 'until: "'line'" changed after' repeats 'repeats; it was:'
    call show first
    say 'until: and is now:'
    call show now
    exit
  end
end
say 'until: "'line'" unchanged after' most 'repeats:'
call show first
exit

/* The lines of one answer, each ended by a line feed, without the echo of the command. */
answer: procedure
  parse arg command
  queue command
  text = ''
  do while queued() > 0
    line = getline()
    if text == '' & right(line, length(command)) == command then iterate
    text = text || line || '0a'x
  end
  return text

show: procedure
  parse arg text
  do while text \== ''
    parse var text line '0a'x text
    say '  'line
  end
  return
