-- Wireshark dissector for the vendor frames of Vorlin USB radio boards, as the RF test tool
-- saves them in its captures (Save Capture in the log panes' menu): pcapng with the HCI
-- packets on a Bluetooth HCI H4 interface (link type 201, decoded by Wireshark itself) and the
-- vendor frames on a link type 147 interface (the first user link type), one frame per packet,
-- its direction in the packet flags, the test log's command title as the packet comment.
--
-- Use it for one run:        tshark -X lua_script:vorlin_frames.lua -r capture.pcapng -V
-- or install it for Wireshark: copy it into the personal Lua plugins folder
-- (Linux: ~/.local/lib/wireshark/plugins/, Windows: %APPDATA%\Wireshark\plugins\).
--
-- A vendor frame: byte 0 the header 0x0A, byte 1 the command group, then the group's bytes.
-- The 2.4G test commands (group 0x31) end with 0x01; the board's reply repeats the command
-- with that last byte 0x00 (the end of a receive test adds the received count).

local vendor = Proto("vorlin", "Vorlin vendor frame")

local GROUPS = {
    [0x00] = "Device version",
    [0x30] = "HCI tunnel",
    [0x31] = "2.4G test",
    [0x35] = "MAC address",
    [0x36] = "Paired MAC address",
}
local RF_COMMANDS = {
    [0x1A] = "Test start/end",
    [0x1B] = "Carrier",
    [0x1C] = "Channel hop",
    [0x1D] = "Receive",
    [0x1E] = "Transmit",
}
local HCI_TYPES = {[0x01] = "HCI Command", [0x02] = "HCI ACL Data", [0x04] = "HCI Event",
                   [0x05] = "HCI ISO Data"}

local f = {
    header = ProtoField.uint8("vorlin.header", "Header", base.HEX),
    group = ProtoField.uint8("vorlin.group", "Command group", base.HEX, GROUPS),
    data = ProtoField.bytes("vorlin.data", "Group data"),
    version_request = ProtoField.uint8("vorlin.version.request", "Version request", base.HEX),
    version1 = ProtoField.uint8("vorlin.version.field1", "Version field 1", base.HEX),
    version2 = ProtoField.uint8("vorlin.version.field2", "Version field 2", base.HEX),
    version3 = ProtoField.uint16("vorlin.version.field3", "Version field 3", base.HEX),
    version4 = ProtoField.uint32("vorlin.version.field4", "Version field 4", base.HEX),
    mac = ProtoField.bytes("vorlin.mac", "Address", base.SPACE),
    hci_type = ProtoField.uint8("vorlin.hci.type", "HCI packet type", base.HEX, HCI_TYPES),
    hci_opcode = ProtoField.uint16("vorlin.hci.opcode", "HCI command opcode", base.HEX),
    hci_event = ProtoField.uint8("vorlin.hci.event", "HCI event code", base.HEX),
    hci_length = ProtoField.uint8("vorlin.hci.length", "Parameter total length", base.DEC),
    hci_parameters = ProtoField.bytes("vorlin.hci.parameters", "Parameters"),
    rf_command = ProtoField.uint8("vorlin.rf24g.command", "2.4G command", base.HEX, RF_COMMANDS),
    rf_state = ProtoField.uint8("vorlin.rf24g.state", "Test", base.DEC, {[0] = "End", [1] = "Start"}),
    rf_frequency = ProtoField.uint16("vorlin.rf24g.frequency", "Frequency (MHz)", base.DEC),
    rf_frequency_max = ProtoField.uint16("vorlin.rf24g.frequency_max", "Highest frequency (MHz)",
                                         base.DEC),
    rf_frequency_min = ProtoField.uint16("vorlin.rf24g.frequency_min", "Lowest frequency (MHz)",
                                         base.DEC),
    rf_channel = ProtoField.uint16("vorlin.rf24g.channel", "Channel", base.DEC),
    rf_power = ProtoField.int8("vorlin.rf24g.power", "Power (dBm)", base.DEC),
    rf_phy = ProtoField.uint8("vorlin.rf24g.phy", "PHY", base.DEC, {[1] = "1M", [2] = "2M"}),
    rf_hop_time = ProtoField.uint8("vorlin.rf24g.hop_time", "Hop time (s)", base.DEC),
    rf_count = ProtoField.uint16("vorlin.rf24g.count", "Packet count", base.DEC),
    rf_received = ProtoField.uint16("vorlin.rf24g.received", "Packets received", base.DEC),
    rf_end = ProtoField.uint8("vorlin.rf24g.end", "End byte", base.HEX,
                              {[0] = "Reply", [1] = "Command"}),
    trailing = ProtoField.bytes("vorlin.trailing", "Trailing bytes"),
}
local field_list = {}
for _, field in pairs(f) do
    field_list[#field_list + 1] = field
end
vendor.fields = field_list

local e = {
    short = ProtoExpert.new("vorlin.short", "Frame shorter than its command's layout",
                            expert.group.MALFORMED, expert.severity.ERROR),
    header = ProtoExpert.new("vorlin.not_vendor_frame", "Header byte is not 0x0A",
                             expert.group.MALFORMED, expert.severity.ERROR),
    unknown = ProtoExpert.new("vorlin.unknown", "Unknown command", expert.group.UNDECODED,
                              expert.severity.WARN),
    end_byte = ProtoExpert.new("vorlin.end_byte", "End byte is neither 0x01 (command) nor 0x00 (reply)",
                               expert.group.PROTOCOL, expert.severity.WARN),
}
vendor.experts = {e.short, e.header, e.unknown, e.end_byte}

-- The 2.4G commands' layouts after the sub-command byte: field, offset, width.
local RF_LAYOUTS = {
    [0x1A] = {{f.rf_state, 3, 1}, {f.rf_end, 4, 1}},
    [0x1B] = {{f.rf_frequency, 3, 2}, {f.rf_power, 5, 1}, {f.rf_end, 6, 1}},
    [0x1C] = {{f.rf_frequency_max, 3, 2}, {f.rf_frequency_min, 5, 2}, {f.rf_power, 7, 1},
              {f.rf_phy, 8, 1}, {f.rf_hop_time, 9, 1}, {f.rf_count, 10, 2}, {f.rf_end, 12, 1}},
    [0x1D] = {{f.rf_frequency, 3, 2}, {f.rf_phy, 5, 1}, {f.rf_end, 6, 1}},
    [0x1E] = {{f.rf_frequency, 3, 2}, {f.rf_count, 5, 2}, {f.rf_power, 7, 1}, {f.rf_phy, 8, 1},
              {f.rf_end, 9, 1}},
}
local FREQUENCY_FIELDS = {[f.rf_frequency] = true, [f.rf_frequency_max] = true,
                          [f.rf_frequency_min] = true}
local LOWEST_MHZ = 2402

-- Adds width bytes at offset, little-endian; false (and a short-frame note) when they are not there.
local function add(tree, tvb, field, offset, width)
    if tvb:len() < offset + width then
        tree:add_proto_expert_info(e.short)
        return false
    end
    local item = tree:add_le(field, tvb(offset, width))
    if FREQUENCY_FIELDS[field] then
        local channel = tvb(offset, width):le_uint() - LOWEST_MHZ
        if channel >= 0 then
            item:add(f.rf_channel, tvb(offset, width), channel):set_generated()
        end
    end
    return true
end

local function addTrailing(tree, tvb, offset)
    if tvb:len() > offset then
        tree:add(f.trailing, tvb(offset))
    end
end

local function dissectRf24g(tvb, tree)
    if not add(tree, tvb, f.rf_command, 2, 1) then
        return "2.4G"
    end
    local command = tvb(2, 1):uint()
    local layout = RF_LAYOUTS[command]
    local name = RF_COMMANDS[command] or string.format("0x%02X", command)
    if layout == nil then
        tree:add_proto_expert_info(e.unknown)
        addTrailing(tree, tvb, 3)
        return "2.4G " .. name
    end
    local offset = 3
    for _, part in ipairs(layout) do
        if not add(tree, tvb, part[1], part[2], part[3]) then
            return "2.4G " .. name .. " (short)"
        end
        offset = part[2] + part[3]
    end
    if command == 0x1A then
        name = tvb(3, 1):uint() == 1 and "Test start" or "Test end"
    end
    local ending = tvb(offset - 1, 1):uint()
    local kind = ({[0] = "reply", [1] = "command"})[ending]
    if kind == nil then
        tree:add_proto_expert_info(e.end_byte)
        kind = "frame"
    end
    -- The end of a receive test is answered with the count of packets received.
    if command == 0x1A and ending == 0 and tvb(3, 1):uint() == 0 and tvb:len() >= offset + 2 then
        add(tree, tvb, f.rf_received, offset, 2)
        offset = offset + 2
    end
    addTrailing(tree, tvb, offset)
    return "2.4G " .. name .. " " .. kind
end

local function dissectVersion(tvb, tree)
    if not add(tree, tvb, f.version_request, 2, 1) then
        return "Device version"
    end
    if tvb:len() == 3 then
        return "Device version request"
    end
    if add(tree, tvb, f.version1, 3, 1) and add(tree, tvb, f.version2, 4, 1) and
       add(tree, tvb, f.version3, 5, 2) and add(tree, tvb, f.version4, 7, 4) then
        addTrailing(tree, tvb, 11)
    end
    return "Device version reply"
end

local function dissectMac(tvb, tree, name)
    if tvb:len() == 2 then
        return name .. " request"
    end
    if add(tree, tvb, f.mac, 2, 6) then
        addTrailing(tree, tvb, 8)
    end
    return name .. " reply"
end

local function dissectHci(tvb, tree)
    if not add(tree, tvb, f.hci_type, 2, 1) then
        return "HCI tunnel"
    end
    local packet_type = tvb(2, 1):uint()
    if packet_type == 0x01 and add(tree, tvb, f.hci_opcode, 3, 2) and
       add(tree, tvb, f.hci_length, 5, 1) then
        addTrailing(tree, tvb, 6)
        return string.format("HCI tunnel command 0x%04X", tvb(3, 2):le_uint())
    elseif packet_type == 0x04 and add(tree, tvb, f.hci_event, 3, 1) and
           add(tree, tvb, f.hci_length, 4, 1) then
        if tvb:len() > 5 then
            tree:add(f.hci_parameters, tvb(5))
        end
        return string.format("HCI tunnel event 0x%02X", tvb(3, 1):uint())
    end
    addTrailing(tree, tvb, 3)
    return "HCI tunnel"
end

function vendor.dissector(tvb, pinfo, tree)
    pinfo.cols.protocol = "Vorlin"
    local subtree = tree:add(vendor, tvb())
    if not add(subtree, tvb, f.header, 0, 1) then
        return tvb:len()
    end
    if tvb(0, 1):uint() ~= 0x0A then
        subtree:add_proto_expert_info(e.header)
        pinfo.cols.info = "Not a vendor frame"
        return tvb:len()
    end
    if not add(subtree, tvb, f.group, 1, 1) then
        return tvb:len()
    end
    local group = tvb(1, 1):uint()
    local summary
    if group == 0x31 then
        pinfo.cols.protocol = "Vorlin 2.4G"
        summary = dissectRf24g(tvb, subtree)
    elseif group == 0x00 then
        summary = dissectVersion(tvb, subtree)
    elseif group == 0x35 or group == 0x36 then
        summary = dissectMac(tvb, subtree, GROUPS[group])
    elseif group == 0x30 then
        summary = dissectHci(tvb, subtree)
    else
        subtree:add_proto_expert_info(e.unknown)
        addTrailing(subtree, tvb, 2)
        summary = string.format("Group 0x%02X", group)
    end
    local direction = ({[0] = "Sent ", [1] = "Rcvd "})[pinfo.p2p_dir] or ""
    pinfo.cols.info = direction .. summary
    subtree:append_text(", " .. summary)
    return tvb:len()
end

-- The capture's vendor-frame interface: link type 147, Wireshark's USER0 encapsulation.
DissectorTable.get("wtap_encap"):add((wtap_encaps or wtap).USER0, vendor)
