/* walk.cmd: follows a chain of structures through the pointer in each entry and dumps every
   entry on the way, the way a kernel developer walks a run queue or a free list.

   *walk ADDRESS [SIZE [NEXT [MOST]]]
     ADDRESS  the first entry, as the debugger's db command takes it: SEL:OFF, %LINEAR or OFF
     SIZE     bytes to dump of each entry, hexadecimal (default 20)
     NEXT     where the 32-bit pointer to the next entry lies in an entry, hexadecimal
              (default 0)
     MOST     the most entries to dump (default 64)

   The walk ends at a null pointer, at an entry it has seen before (a ring), when the debugger
   cannot read an entry, or after MOST entries. Each pointer keeps the form of ADDRESS: the
   same selector, or the % of a linear address. */
parse arg address size next most .
if address = '' then do
  say 'usage: *walk ADDRESS [SIZE [NEXT [MOST]]]'
  exit
end
if size = '' then size = '20'
if next = '' then next = '0'
if most = '' then most = 64
if \datatype(size, 'X') | \datatype(next, 'X') | \datatype(most, 'W') then do
  say 'walk: SIZE and NEXT are hexadecimal numbers, MOST a whole number'
  exit
end
if x2d(next) + 4 > x2d(size) then do
  say 'walk: a pointer at' next 'does not lie inside' size 'bytes'
  exit
end

prefix = ''
if pos(':', address) > 0 then prefix = left(address, pos(':', address))
else if left(address, 1) = '%' then prefix = '%'

seen. = 0
count = 0
do while count < most
  offset = substr(address, length(prefix) + 1)
  key = address
  if datatype(offset, 'X') then key = x2d(offset)
  if seen.key then do
    say 'walk: back at' address '- the chain is a ring'
    leave
  end
  seen.key = 1
  say 'entry' count + 1 'at' address
  bytes = dump(address, size)
  if words(bytes) < x2d(next) + 4 then leave
  count = count + 1
  at = x2d(next) + 1
  pointer = word(bytes, at + 3) || word(bytes, at + 2) || word(bytes, at + 1) || word(bytes, at)
  if x2d(pointer) = 0 then do
    say 'walk: the chain ends here'
    leave
  end
  address = prefix || pointer
end
if count = 1 then say 'walk: 1 entry'
else say 'walk:' count 'entries'
exit

/* Dumps SIZE bytes at an address and shows the rows; returns their bytes, or '' when the
   debugger answered with something else, which is shown too. */
dump: procedure
  parse arg at, size
  command = 'db' at 'l' || size
  queue command
  bytes = ''
  do while queued() > 0
    line = getline()
    if line = '' then iterate
    where = word(line, 1)
    if is_row(where) then do
      say '  'line
      bytes = bytes translate(substr(line, length(where) + 2, 47), ' ', '-')
    end
    else if right(line, length(command)) == command then nop /* the echo of the command */
    else do
      say 'walk:' line
      return ''
    end
  end
  return space(bytes)

/* A dump row begins with its address: SEL:OFFSET or %LINEAR, eight hexadecimal digits. */
is_row: procedure
  parse arg w
  if left(w, 1) = '%' then w = substr(w, 2)
  else if pos(':', w) > 0 then w = substr(w, pos(':', w) + 1)
  return length(w) = 8 & datatype(w, 'X')
