-- mz.lua: the parser of Korvane for DOS MZ executables (not PE files, which
-- pe.lua reads; a .com file has no header and stays with the internal
-- parser).
--
-- The load module (the file image after the header, as e_cp and e_cblp size
-- it) becomes one 16-bit code segment at the base address, which the user
-- may edit (proposed 0x10000, the linear address of segment 1000h); the
-- e_minalloc paragraphs the program asks for follow as a virtual data
-- segment. The
-- header is a data segment just below the base (after the load module when
-- the base leaves no room), laid as MZ_HEADER of mz.sture, with the
-- relocation table as pairs of words. The entry point CS:IP, relative to
-- the load module, is made code and named start. Bytes behind the file image
-- (an overlay) are a data segment of their own.
--
-- Bad input: every read is checked against the file, sizes that point past
-- it are cut to it with a log line ("MZ: ..."), and the body of ParseFile
-- runs under pcall, so no Lua error leaves it.

local FILE_EDIT_BASE, FILE_SCAN_REFERS, FILE_SCAN_ASCII = 0x1000, 0x8000, 0x400000
local HEADER_SIZE = 28
local DEFAULT_BASE = 0x10000

function ApiVersionUsed() return 2506 end

function KvnTitle() return "MZ" end

-- Names this parser in saved file states; never change it, or the states
-- made with it are no longer offered.
function KvnID() return 0x004D5A20 end

-- The whole file as a string, or nil. DOS programs are small; a file too
-- large to be one is refused before it is read.
local function read_file(path, limit)
  local file = io.open(path, "rb")
  if not file then return nil end
  local size = file:seek("end")
  if not size or size > limit then
    file:close()
    return nil, size
  end
  file:seek("set", 0)
  local bytes = file:read(size) or ""
  file:close()
  return bytes, size
end

-- True when head (the file's first 0x40 bytes or fewer) starts an MZ header
-- whose e_lfanew does not point to a PE signature; read_at(offset, n) reads
-- the file.
local function is_mz(head, read_at)
  if #head < HEADER_SIZE then return false end
  local magic = head:sub(1, 2)
  if magic ~= "MZ" and magic ~= "ZM" then return false end
  if #head >= 0x40 then
    local pe = string.unpack("<I4", head, 0x3C + 1)
    if pe >= 0x40 and read_at(pe, 4) == "PE\0\0" then return false end
  end
  return true
end

function IKnowThisFile(path)
  local file = io.open(path, "rb")
  if not file then return -1, 0, 0, 0 end
  local function read_at(offset, count)
    if not file:seek("set", offset) then return nil end
    return file:read(count)
  end
  local known = is_mz(read_at(0, 0x40) or "", read_at)
  file:close()
  if not known then return -1, 0, 0, 0 end
  return DEFAULT_BASE, 16, 1, FILE_EDIT_BASE | FILE_SCAN_REFERS | FILE_SCAN_ASCII
end

local function hex(value) return string.format("%X", value) end

-- Adds the segments and marks them up; state.added counts the segments.
local function parse(id, bytes, base, state)
  local function log(format, ...) KvnFileLog(id, "MZ: " .. string.format(format, ...)) end
  local size = #bytes
  if size < HEADER_SIZE then
    log("the header is cut short (%d bytes)", size)
    return
  end
  local _, cblp, cp, crlc, cparhdr, minalloc, _, _, _, _, ip, cs, lfarlc = string.unpack("<I2I2I2I2I2I2I2I2I2I2I2I2I2", bytes)

  -- The file image and the load module inside it.
  local header = cparhdr * 16
  local image = cp * 512
  if cblp ~= 0 and cp > 0 then image = image - 512 + math.min(cblp, 512) end
  if image > size then
    log("the file image of %s bytes is cut to the file's %s", hex(image), hex(size))
    image = size
  end
  if header > image then
    log("the header of %s bytes is longer than the file image", hex(header))
    header = image
  end
  local load = image - header
  -- A DOS program lives in the 1 MB a real-mode address reaches.
  if load > 0x100000 then
    log("the load module of %s bytes is cut to the %s bytes a DOS program can address", hex(load), hex(0x100000))
    load = 0x100000
  end
  if load > 0 and KvnFileAddCodeSegment(id, base, header, load, 0) == 1 then
    KvnFileSegmentName(id, base, "load")
    state.added = state.added + 1
  else
    log("no load module")
  end
  local top = base + load
  -- The memory the program asks for beyond its image (at most up to 1 MB).
  local extra = math.min(minalloc * 16, math.max(0, 0x100000 - load))
  if extra > 0 and KvnFileAddDataSegment(id, top, 0, 0, extra) == 1 then
    KvnFileSegmentName(id, top, "alloc")
    top = top + extra
  end

  -- The header below the load module, or behind it when the base leaves no room.
  local header_bytes = math.max(header, HEADER_SIZE)
  local header_at = base - ((header_bytes + 15) // 16 * 16)
  if header_at < 0 then
    header_at = (top + 15) // 16 * 16
    top = header_at + header_bytes
  end
  if KvnFileAddDataSegment(id, header_at, 0, header_bytes, 0) == 1 then
    KvnFileSegmentName(id, header_at, "header")
    state.added = state.added + 1
    KvnFileMakeHex(id)
    KvnFileMakeStruct(id, header_at, "MZ_HEADER")
    -- The relocation table: pairs of offset and segment.
    local table_end = lfarlc + crlc * 4
    if crlc > 0 and lfarlc >= HEADER_SIZE and table_end <= header_bytes then
      KvnFileMakePerline(id, 2)
      KvnFileCommentline(id, header_at + lfarlc, "relocations: offset, segment")
      KvnFileMakeWords(id, header_at + lfarlc, crlc * 2)
      KvnFileMakePerline(id, 1)
    elseif crlc > 0 then
      log("the relocation table (%d entries at %s) lies outside the header", crlc, hex(lfarlc))
    end
  end

  -- An overlay: the bytes behind the file image.
  if size > image and image > 0 then
    local overlay_at = (top + 15) // 16 * 16
    if KvnFileAddDataSegment(id, overlay_at, image, size - image, 0) == 1 then
      KvnFileSegmentName(id, overlay_at, "overlay")
      state.added = state.added + 1
    end
  end

  -- The entry point CS:IP, relative to the load module (in a 1 MB space).
  local entry = base + ((cs * 16 + ip) & 0xFFFFF)
  if load > 0 and entry < base + load then
    KvnFileMakeCode(id, entry)
    KvnFileAddName(id, entry, "start")
  else
    log("the entry point %04X:%04X lies outside the load module", cs, ip)
  end
end

function ParseFile(id, path, base, codesize)
  local bytes, size = read_file(path, 0x4000000)
  if not bytes then
    KvnFileLog(id, size and "MZ: the file is too large for a DOS program" or "MZ: the file cannot be read")
    return 0
  end
  local state = {added = 0}
  local ok, message = pcall(parse, id, bytes, base, state)
  if not ok then KvnFileLog(id, "MZ: parsing stopped: " .. tostring(message)) end
  return state.added > 0 and 1 or 0
end
