<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TMainForm</name>
    <message>
        <source>数据库：%1 条待上传</source>
        <translation>Database: %1 rows waiting</translation>
    </message>
    <message>
        <source>数据库：已同步</source>
        <translation>Database: in sync</translation>
    </message>
    <message>
        <source>指标：%1</source>
        <translation>Metrics: %1</translation>
    </message>
    <message>
        <source>MQTT：已连接</source>
        <translation>MQTT: connected</translation>
    </message>
    <message>
        <source>MQTT：等待序列号</source>
        <translation>MQTT: waiting for the serial number</translation>
    </message>
    <message>
        <source>MQTT：正在连接</source>
        <translation>MQTT: connecting</translation>
    </message>
    <message>
        <source>MQTT：%1</source>
        <translation>MQTT: %1</translation>
    </message>
    <message>
        <source>MQTT：已停止</source>
        <translation>MQTT: stopped</translation>
    </message>
</context>
<context>
    <name>app</name>
    <message>
        <source>   遥测    </source>
        <translation>Telemetry</translation>
    </message>
    <message>
        <source>遥调</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>    自动查询    </source>
        <translation>Auto Query</translation>
    </message>
    <message>
        <source>历史告警</source>
        <translation>Alarm History</translation>
    </message>
    <message>
        <source>自动保存TSBS数据</source>
        <translation>Saved Telemetry</translation>
    </message>
    <message>
        <source>    校准模块    </source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>    系统控制    </source>
        <translation>System Control</translation>
    </message>
    <message>
        <source>通信信息</source>
        <translation>Communication</translation>
    </message>
    <message>
        <source>    ADC参数    </source>
        <translation>ADC Values</translation>
    </message>
    <message>
        <source>提示：打开串口并注册后即可与模块通讯</source>
        <translation>Tip: open the port and log in to talk to the module</translation>
    </message>
    <message>
        <source>标准3U</source>
        <translation>Standard 3U</translation>
    </message>
    <message>
        <source>分立式BMS</source>
        <translation>Discrete BMS</translation>
    </message>
    <message>
        <source>文件选项(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>退出程序(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>串口设置(&amp;S)</source>
        <translation>&amp;Serial Port</translation>
    </message>
    <message>
        <source>参数设置(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>    版本选择(&amp;E)</source>
        <translation>&amp;Edition</translation>
    </message>
    <message>
        <source>    关于程序(&amp;A)    </source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>关于(&amp;A)...  </source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <source>切换版本(&amp;C)</source>
        <translation>&amp;Change View</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>无法加载该语言的翻译。</source>
        <translation>The translation for this language cannot be loaded.</translation>
    </message>
    <message>
        <source>保存数据</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>导入数据</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>退出系统</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open Port</translation>
    </message>
    <message>
        <source>打开/关闭串口</source>
        <translation>Open/close the serial port</translation>
    </message>
    <message>
        <source>注册</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>注册/断开</source>
        <translation>Log in/log out</translation>
    </message>
    <message>
        <source>温馨提示：</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>当前版本：</source>
        <translation>Edition:</translation>
    </message>
    <message>
        <source>模块地址：</source>
        <translation>Module address:</translation>
    </message>
    <message>
        <source>提示信息</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>通信数据</source>
        <translation>Traffic</translation>
    </message>
    <message>
        <source>    客户模块    </source>
        <translation>Customer Module</translation>
    </message>
    <message>
        <source>日志文件写入失败：%1 %2</source>
        <translation>Cannot write the log file: %1 %2</translation>
    </message>
    <message>
        <source>设置文件写入失败：%1 %2</source>
        <translation>Cannot write the settings file: %1 %2</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close Port</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Log Out</translation>
    </message>
    <message>
        <source>串口关闭成功！</source>
        <translation>Serial port closed.</translation>
    </message>
    <message>
        <source>串口打开成功！</source>
        <translation>Serial port opened.</translation>
    </message>
    <message>
        <source>QOR电源管理上位机：</source>
        <translation>QOR Power Management:</translation>
    </message>
    <message>
        <source>    曲线图显示   </source>
        <translation>Trends</translation>
    </message>
</context>
<context>
    <name>bms</name>
    <message>
        <source>尚未连接，无法自动查询！</source>
        <translation>Not connected: cannot query automatically!</translation>
    </message>
    <message>
        <source>查询ADC</source>
        <translation>Read ADC</translation>
    </message>
    <message>
        <source>自动查询</source>
        <translation>Auto Read</translation>
    </message>
    <message>
        <source>周期设置：</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>【S】</source>
        <translation>[s]</translation>
    </message>
    <message>
        <source>采样项</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>采样值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>端口电压</source>
        <translation>Port voltage</translation>
    </message>
    <message>
        <source>充电电流</source>
        <translation>Charge</translation>
    </message>
    <message>
        <source>放电电流</source>
        <translation>Discharge</translation>
    </message>
    <message>
        <source>打开数据记录文件出错！</source>
        <translation>Cannot open the record file!</translation>
    </message>
    <message>
        <source>创建ADC记录文件出错！</source>
        <translation>Cannot create the ADC record file!</translation>
    </message>
    <message>
        <source>计算充电电流KB成功。</source>
        <translation>Charge current K/B computed.</translation>
    </message>
    <message>
        <source>计算充电电流KB失败！</source>
        <translation>Charge current K/B could not be computed!</translation>
    </message>
    <message>
        <source>计算放电电流KB成功。</source>
        <translation>Discharge current K/B computed.</translation>
    </message>
    <message>
        <source>计算放电电流KB失败！</source>
        <translation>Discharge current K/B could not be computed!</translation>
    </message>
    <message>
        <source>保存KB参数成功!</source>
        <translation>K/B values saved!</translation>
    </message>
    <message>
        <source>保存KB参数出错!</source>
        <translation>Cannot save the K/B values!</translation>
    </message>
    <message>
        <source>导入KB参数成功!</source>
        <translation>K/B values loaded!</translation>
    </message>
    <message>
        <source>导入KB参数失败!</source>
        <translation>Cannot load the K/B values!</translation>
    </message>
    <message>
        <source>载入默认K值(10000)    </source>
        <translation>Load default K (10000)</translation>
    </message>
    <message>
        <source>上传K赋给下载K    </source>
        <translation>Copy read K to write K</translation>
    </message>
    <message>
        <source>载入默认KB(10000/0)    </source>
        <translation>Load default K/B (10000/0)</translation>
    </message>
    <message>
        <source>上传KB赋给下载KB    </source>
        <translation>Copy read K/B to write K/B</translation>
    </message>
    <message>
        <source>类    型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>实  测  值</source>
        <translation>Measured</translation>
    </message>
    <message>
        <source>采  样  值</source>
        <translation>Sampled</translation>
    </message>
    <message>
        <source>上传 K 值</source>
        <translation>Read K</translation>
    </message>
    <message>
        <source>下载 K 值</source>
        <translation>Write K</translation>
    </message>
    <message>
        <source>PACK  电  压</source>
        <translation>PACK voltage</translation>
    </message>
    <message>
        <source>查询 KB</source>
        <translation>Read K/B</translation>
    </message>
    <message>
        <source>修改 KB</source>
        <translation>Write K/B</translation>
    </message>
    <message>
        <source>电压采样</source>
        <translation>Sample V</translation>
    </message>
    <message>
        <source>计算电压K</source>
        <translation>Calc. V K</translation>
    </message>
    <message>
        <source>电流采样</source>
        <translation>Sample I</translation>
    </message>
    <message>
        <source>计算电流KB</source>
        <translation>Calc. I K/B</translation>
    </message>
    <message>
        <source>               温度 K：</source>
        <translation>Temperature K:</translation>
    </message>
    <message>
        <source>实测电流%1</source>
        <translation>Measured %1</translation>
    </message>
    <message>
        <source>采样电流%1</source>
        <translation>Sampled %1</translation>
    </message>
    <message>
        <source>上传%1</source>
        <translation>Read %1</translation>
    </message>
    <message>
        <source>下载%1</source>
        <translation>Write %1</translation>
    </message>
    <message>
        <source>不可输入非数字字符！</source>
        <translation>Only digits can be entered!</translation>
    </message>
    <message>
        <source>充电切换电压值</source>
        <translation>Charge switch-over voltage</translation>
    </message>
    <message>
        <source>充电切换Pack与Batt压差</source>
        <translation>Charge switch Pack-Batt difference</translation>
    </message>
    <message>
        <source>充电均衡开启电压值</source>
        <translation>Balancing start voltage</translation>
    </message>
    <message>
        <source>充电均衡停止电压值</source>
        <translation>Balancing stop voltage</translation>
    </message>
    <message>
        <source>Pack 过充告警极限值</source>
        <translation>Pack overcharge alarm limit</translation>
    </message>
    <message>
        <source>PACk过压告警值</source>
        <translation>Pack alarm</translation>
    </message>
    <message>
        <source>Pack 过充告警恢复值</source>
        <translation>Pack overcharge alarm release</translation>
    </message>
    <message>
        <source>PACK过压告警恢复值</source>
        <translation>Pack alarm reset</translation>
    </message>
    <message>
        <source>Pack 过充保护极限值</source>
        <translation>Pack overcharge protection limit</translation>
    </message>
    <message>
        <source>PACK过压保护</source>
        <translation>Pack protect</translation>
    </message>
    <message>
        <source>Pack 过充保护恢复值</source>
        <translation>Pack overcharge protection release</translation>
    </message>
    <message>
        <source>PACK过压保护恢复值</source>
        <translation>Pack prot. reset</translation>
    </message>
    <message>
        <source>Batt 过充告警极限值</source>
        <translation>Batt overcharge alarm limit</translation>
    </message>
    <message>
        <source>电池过压告警值</source>
        <translation>Batt alarm</translation>
    </message>
    <message>
        <source>Batt 过充告警恢复值</source>
        <translation>Batt overcharge alarm release</translation>
    </message>
    <message>
        <source>电池过压告警恢复值</source>
        <translation>Batt alarm reset</translation>
    </message>
    <message>
        <source>Batt 过充保护极限值</source>
        <translation>Batt overcharge protection limit</translation>
    </message>
    <message>
        <source>电池过压保护值</source>
        <translation>Batt protect</translation>
    </message>
    <message>
        <source>Batt 过充保护恢复值</source>
        <translation>Batt overcharge protection release</translation>
    </message>
    <message>
        <source>电池过压保护恢复值</source>
        <translation>Batt prot. reset</translation>
    </message>
    <message>
        <source>Cell 过充告警极限值</source>
        <translation>Cell overcharge alarm limit</translation>
    </message>
    <message>
        <source>单节电芯过压告警值</source>
        <translation>Cell alarm</translation>
    </message>
    <message>
        <source>Cell 过充告警恢复值</source>
        <translation>Cell overcharge alarm release</translation>
    </message>
    <message>
        <source>单节电芯过压告警恢复值</source>
        <translation>Cell alarm reset</translation>
    </message>
    <message>
        <source>Cell 过充保护极限值</source>
        <translation>Cell overcharge protection limit</translation>
    </message>
    <message>
        <source>单节电芯过压保护值</source>
        <translation>Cell protect</translation>
    </message>
    <message>
        <source>Cell 过充保护恢复值</source>
        <translation>Cell overcharge protection release</translation>
    </message>
    <message>
        <source>单节电芯过压保护恢复值</source>
        <translation>Cell prot. reset</translation>
    </message>
    <message>
        <source>Batt 欠压告警极限值</source>
        <translation>Batt undervoltage alarm limit</translation>
    </message>
    <message>
        <source>电池欠压告警值</source>
        <translation>Batt alarm</translation>
    </message>
    <message>
        <source>Batt 欠压告警恢复值</source>
        <translation>Batt undervoltage alarm release</translation>
    </message>
    <message>
        <source>电池欠压告警恢复值</source>
        <translation>Batt alarm reset</translation>
    </message>
    <message>
        <source>Batt 欠压保护极限值</source>
        <translation>Batt undervoltage protection limit</translation>
    </message>
    <message>
        <source>电池欠压保护值</source>
        <translation>Batt protect</translation>
    </message>
    <message>
        <source>Batt 欠压保护恢复值</source>
        <translation>Batt undervoltage protection release</translation>
    </message>
    <message>
        <source>电池欠压保护恢复值</source>
        <translation>Batt prot. reset</translation>
    </message>
    <message>
        <source>Cell 欠压告警极限值</source>
        <translation>Cell undervoltage alarm limit</translation>
    </message>
    <message>
        <source>单节电芯欠压告警值</source>
        <translation>Cell alarm</translation>
    </message>
    <message>
        <source>Cell 欠压告警恢复值</source>
        <translation>Cell undervoltage alarm release</translation>
    </message>
    <message>
        <source>单节电芯欠压告警恢复者</source>
        <translation>Cell alarm reset</translation>
    </message>
    <message>
        <source>Cell 欠压保护极限值</source>
        <translation>Cell undervoltage protection limit</translation>
    </message>
    <message>
        <source>单节电芯欠压保护值</source>
        <translation>Cell protect</translation>
    </message>
    <message>
        <source>Cell 欠压保护恢复值</source>
        <translation>Cell undervoltage protection release</translation>
    </message>
    <message>
        <source>单节电芯欠压保护恢复值</source>
        <translation>Cell prot. reset</translation>
    </message>
    <message>
        <source>充电过流告警极限值</source>
        <translation>Charge overcurrent alarm limit</translation>
    </message>
    <message>
        <source>充电过流告警恢复值</source>
        <translation>Charge overcurrent alarm release</translation>
    </message>
    <message>
        <source>充电过流保护极限值</source>
        <translation>Charge overcurrent protection limit</translation>
    </message>
    <message>
        <source>充电过流保护值</source>
        <translation>Charge protect</translation>
    </message>
    <message>
        <source>放电过流告警极限值</source>
        <translation>Discharge overcurrent alarm limit</translation>
    </message>
    <message>
        <source>放电过流告警恢复值</source>
        <translation>Discharge overcurrent alarm release</translation>
    </message>
    <message>
        <source>放电过流保护极限值</source>
        <translation>Discharge overcurrent protection limit</translation>
    </message>
    <message>
        <source>放电过流保护值</source>
        <translation>Disch. protect</translation>
    </message>
    <message>
        <source>充电过温告警极限值</source>
        <translation>Charge overtemperature alarm limit</translation>
    </message>
    <message>
        <source>充电过温告警值</source>
        <translation>Chg alarm</translation>
    </message>
    <message>
        <source>充电过温告警恢复值</source>
        <translation>Chg alarm reset</translation>
    </message>
    <message>
        <source>充电过温保护极限值</source>
        <translation>Charge overtemperature protection limit</translation>
    </message>
    <message>
        <source>充电过温保护值</source>
        <translation>Chg protect</translation>
    </message>
    <message>
        <source>充电过温保护恢复值</source>
        <translation>Chg prot. reset</translation>
    </message>
    <message>
        <source>充电过温度保护恢复值</source>
        <translation>Chg prot. reset</translation>
    </message>
    <message>
        <source>放电过温告警极限值</source>
        <translation>Discharge overtemperature alarm limit</translation>
    </message>
    <message>
        <source>放电过温告警值</source>
        <translation>Dis alarm</translation>
    </message>
    <message>
        <source>放电过温告警恢复值</source>
        <translation>Dis alarm reset</translation>
    </message>
    <message>
        <source>放电过温保护极限值</source>
        <translation>Discharge overtemperature protection limit</translation>
    </message>
    <message>
        <source>放电过温保护值</source>
        <translation>Dis protect</translation>
    </message>
    <message>
        <source>放电过温保护恢复值</source>
        <translation>Dis prot. reset</translation>
    </message>
    <message>
        <source>放电过温度保护恢复值</source>
        <translation>Dis prot. reset</translation>
    </message>
    <message>
        <source>充电低温告警极限值</source>
        <translation>Charge low-temperature alarm limit</translation>
    </message>
    <message>
        <source>充电低温告警值</source>
        <translation>Chg alarm</translation>
    </message>
    <message>
        <source>充电低温告警恢复值</source>
        <translation>Chg alarm reset</translation>
    </message>
    <message>
        <source>充电低温保护极限值</source>
        <translation>Charge low-temperature protection limit</translation>
    </message>
    <message>
        <source>充电低温保护值</source>
        <translation>Chg protect</translation>
    </message>
    <message>
        <source>充电低温保护恢复值</source>
        <translation>Chg prot. reset</translation>
    </message>
    <message>
        <source>充电低温度保护恢复值</source>
        <translation>Chg prot. reset</translation>
    </message>
    <message>
        <source>放电低温告警极限值</source>
        <translation>Discharge low-temperature alarm limit</translation>
    </message>
    <message>
        <source>放电低温告警值</source>
        <translation>Dis alarm</translation>
    </message>
    <message>
        <source>放电低温告警恢复值</source>
        <translation>Dis alarm reset</translation>
    </message>
    <message>
        <source>放电低温保护极限值</source>
        <translation>Discharge low-temperature protection limit</translation>
    </message>
    <message>
        <source>放电低温保护值</source>
        <translation>Dis protect</translation>
    </message>
    <message>
        <source>放电低温保护恢复值</source>
        <translation>Dis prot. reset</translation>
    </message>
    <message>
        <source>放电低温度保护恢复值</source>
        <translation>Dis prot. reset</translation>
    </message>
    <message>
        <source>加热器启动温度</source>
        <translation>Heater on temperature</translation>
    </message>
    <message>
        <source>加热器关闭温度</source>
        <translation>Heater off temperature</translation>
    </message>
    <message>
        <source>总电压高保护与恢复值设置</source>
        <translation>Pack/battery overvoltage limits</translation>
    </message>
    <message>
        <source>总电压低保护与恢复值设置</source>
        <translation>Battery undervoltage limits</translation>
    </message>
    <message>
        <source>单体电压高保护与恢复值设置</source>
        <translation>Cell overvoltage limits</translation>
    </message>
    <message>
        <source>过流保护值设置</source>
        <translation>Overcurrent limits</translation>
    </message>
    <message>
        <source>单体电压低保护与恢复值设置</source>
        <translation>Cell undervoltage limits</translation>
    </message>
    <message>
        <source>过温保护与恢复值设置</source>
        <translation>Overtemperature limits</translation>
    </message>
    <message>
        <source>低温保护与恢复值设置</source>
        <translation>Low-temperature limits</translation>
    </message>
    <message>
        <source>保存BMS参数成功!</source>
        <translation>BMS parameters saved!</translation>
    </message>
    <message>
        <source>保存BMS参数出错!</source>
        <translation>Cannot save the BMS parameters!</translation>
    </message>
    <message>
        <source>导入BMS参数失败！</source>
        <translation>Cannot load the BMS parameters!</translation>
    </message>
    <message>
        <source>导入BMS参数成功。</source>
        <translation>BMS parameters loaded.</translation>
    </message>
    <message>
        <source>%1【%2】</source>
        <translation>%1[%2]</translation>
    </message>
    <message>
        <source>导入BMS初始参数    </source>
        <translation>Load default BMS parameters</translation>
    </message>
    <message>
        <source>清除所有BMS参数    </source>
        <translation>Clear all BMS parameters</translation>
    </message>
    <message>
        <source>查    询</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>修    改</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>并联单模块设置</source>
        <translation>Single module in parallel</translation>
    </message>
    <message>
        <source>单模块查询</source>
        <translation>Read module</translation>
    </message>
    <message>
        <source>单模块修改</source>
        <translation>Write module</translation>
    </message>
    <message>
        <source>更改所有模块参数</source>
        <translation>Write all modules</translation>
    </message>
    <message>
        <source>限流回路开启!</source>
        <translation>Current-limit loop on!</translation>
    </message>
    <message>
        <source>限流回路关闭!</source>
        <translation>Current-limit loop off!</translation>
    </message>
    <message>
        <source>成功关闭蜂鸣器!</source>
        <translation>Buzzer switched off!</translation>
    </message>
    <message>
        <source>过流保护延时设置</source>
        <translation>Overcurrent protection delays</translation>
    </message>
    <message>
        <source>1C充电过流保护延时：</source>
        <translation>1C charge overcurrent delay:</translation>
    </message>
    <message>
        <source>2C充电电流保护延时：</source>
        <translation>2C charge overcurrent delay:</translation>
    </message>
    <message>
        <source>1C放电过流保护延时：</source>
        <translation>1C discharge overcurrent delay:</translation>
    </message>
    <message>
        <source>2C放电过流保护延时：</source>
        <translation>2C discharge overcurrent delay:</translation>
    </message>
    <message>
        <source>【mS】</source>
        <translation>[ms]</translation>
    </message>
    <message>
        <source>查询时间</source>
        <translation>Read Delays</translation>
    </message>
    <message>
        <source>导入默认值</source>
        <translation>Load Defaults</translation>
    </message>
    <message>
        <source>设置时间</source>
        <translation>Write Delays</translation>
    </message>
    <message>
        <source>产品额定容量修改</source>
        <translation>Rated capacity</translation>
    </message>
    <message>
        <source>额定容量：</source>
        <translation>Rated capacity:</translation>
    </message>
    <message>
        <source>【AH】</source>
        <translation>[Ah]</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>充电限流回路设置</source>
        <translation>Charge current-limit loop</translation>
    </message>
    <message>
        <source>开启限流回路</source>
        <translation>Limit On</translation>
    </message>
    <message>
        <source>关闭限流回路</source>
        <translation>Limit Off</translation>
    </message>
    <message>
        <source>查询限流回路</source>
        <translation>Read Limit</translation>
    </message>
    <message>
        <source>容量寿命</source>
        <translation>Capacity and life</translation>
    </message>
    <message>
        <source>剩余容量</source>
        <translation>Remaining capacity</translation>
    </message>
    <message>
        <source>【%】</source>
        <translation>[%]</translation>
    </message>
    <message>
        <source>容量保持率</source>
        <translation>State of health</translation>
    </message>
    <message>
        <source>放电次数</source>
        <translation>Discharge cycles</translation>
    </message>
    <message>
        <source>【Times】</source>
        <translation>[times]</translation>
    </message>
    <message>
        <source>放电总容量</source>
        <translation>Total discharged</translation>
    </message>
    <message>
        <source>修改容量寿命</source>
        <translation>Write Capacity and Life</translation>
    </message>
    <message>
        <source>历史记录</source>
        <translation>Run history</translation>
    </message>
    <message>
        <source>累计运行时间</source>
        <translation>Total run time</translation>
    </message>
    <message>
        <source>【min】</source>
        <translation>[min]</translation>
    </message>
    <message>
        <source>本次运行时间</source>
        <translation>Current run time</translation>
    </message>
    <message>
        <source>累计运行次数</source>
        <translation>Total runs</translation>
    </message>
    <message>
        <source>上次退出原因</source>
        <translation>Last exit reason</translation>
    </message>
    <message>
        <source>获取历史记录</source>
        <translation>Read History</translation>
    </message>
    <message>
        <source>修改历史记录</source>
        <translation>Write History</translation>
    </message>
    <message>
        <source>充放电及蜂鸣器控制</source>
        <translation>Switches and buzzer</translation>
    </message>
    <message>
        <source>打开充电管</source>
        <translation>Charge On</translation>
    </message>
    <message>
        <source>关闭充电管</source>
        <translation>Charge Off</translation>
    </message>
    <message>
        <source>打开放电管</source>
        <translation>Discharge On</translation>
    </message>
    <message>
        <source>关闭放电管</source>
        <translation>Discharge Off</translation>
    </message>
    <message>
        <source>开启蜂鸣器</source>
        <translation>Buzzer On</translation>
    </message>
    <message>
        <source>关闭蜂鸣器</source>
        <translation>Buzzer Off</translation>
    </message>
    <message>
        <source>可编程器版本信息</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>主版本号</source>
        <translation>Major</translation>
    </message>
    <message>
        <source>次版本号</source>
        <translation>Minor</translation>
    </message>
    <message>
        <source>修订版本号</source>
        <translation>Revision</translation>
    </message>
    <message>
        <source>编译时间</source>
        <translation>Build time</translation>
    </message>
    <message>
        <source>硬件版本</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <source>功能版本</source>
        <translation>Feature</translation>
    </message>
    <message>
        <source>获取软件版本</source>
        <translation>Read Version</translation>
    </message>
    <message>
        <source>系统时间设置</source>
        <translation>Module clock</translation>
    </message>
    <message>
        <source>年</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>月</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>星           期</source>
        <translation>Weekday</translation>
    </message>
    <message>
        <source>日</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>时</source>
        <translation>Hour</translation>
    </message>
    <message>
        <source>分</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>Second</translation>
    </message>
    <message>
        <source>获取当前时间</source>
        <translation>Use PC Time</translation>
    </message>
    <message>
        <source>获取系统时间</source>
        <translation>Read Clock</translation>
    </message>
    <message>
        <source>设置系统时间</source>
        <translation>Set Clock</translation>
    </message>
    <message>
        <source>I/O状态</source>
        <translation>I/O state</translation>
    </message>
    <message>
        <source>1C充电过流保护时间设置范围为 0~30000【mS】!</source>
        <translation>The 1C charge overcurrent delay must be 0 to 30000 ms!</translation>
    </message>
    <message>
        <source>2C充电过流保护时间设置范围为 0~500【mS】!</source>
        <translation>The 2C charge overcurrent delay must be 0 to 500 ms!</translation>
    </message>
    <message>
        <source>1C放电过流保护时间设置范围为 0~61000【mS】!</source>
        <translation>The 1C discharge overcurrent delay must be 0 to 61000 ms!</translation>
    </message>
    <message>
        <source>2C放电过流保护时间设置范围为 0~500【mS】!</source>
        <translation>The 2C discharge overcurrent delay must be 0 to 500 ms!</translation>
    </message>
    <message>
        <source>请对每项延时进行编辑后进行设置!</source>
        <translation>Enter every delay before writing!</translation>
    </message>
    <message>
        <source>容量修改范围为100AH--200AH，请重新设置!</source>
        <translation>The capacity must be 100 Ah to 200 Ah; enter it again!</translation>
    </message>
    <message>
        <source>系统时间</source>
        <translation>Module time</translation>
    </message>
    <message>
        <source>星期</source>
        <translation>Weekday</translation>
    </message>
    <message>
        <source>KB备份：无（打开串口后未读取KB）</source>
        <translation>K/B backup: none (no K/B read since the port opened)</translation>
    </message>
    <message>
        <source>KB备份：%1</source>
        <translation>K/B backup: %1</translation>
    </message>
    <message>
        <source>KB备份失败，未写入KB：%1</source>
        <translation>K/B backup failed, K/B not written: %1</translation>
    </message>
    <message>
        <source>第【1】个电压</source>
        <translation>Voltage 1</translation>
    </message>
    <message>
        <source>第【2】个电压</source>
        <translation>Voltage 2</translation>
    </message>
    <message>
        <source>第【3】个电压</source>
        <translation>Voltage 3</translation>
    </message>
    <message>
        <source>第【4】个电压</source>
        <translation>Voltage 4</translation>
    </message>
    <message>
        <source>第【5】个电压</source>
        <translation>Voltage 5</translation>
    </message>
    <message>
        <source>第【6】个电压</source>
        <translation>Voltage 6</translation>
    </message>
    <message>
        <source>第【7】个电压</source>
        <translation>Voltage 7</translation>
    </message>
    <message>
        <source>第【8】个电压</source>
        <translation>Voltage 8</translation>
    </message>
    <message>
        <source>第【9】个电压</source>
        <translation>Voltage 9</translation>
    </message>
    <message>
        <source>第【10】个电压</source>
        <translation>Voltage 10</translation>
    </message>
    <message>
        <source>第【11】个电压</source>
        <translation>Voltage 11</translation>
    </message>
    <message>
        <source>第【12】个电压</source>
        <translation>Voltage 12</translation>
    </message>
    <message>
        <source>第【13】个电压</source>
        <translation>Voltage 13</translation>
    </message>
    <message>
        <source>第【14】个电压</source>
        <translation>Voltage 14</translation>
    </message>
    <message>
        <source>第【15】个电压</source>
        <translation>Voltage 15</translation>
    </message>
    <message>
        <source>第【16】个电压</source>
        <translation>Voltage 16</translation>
    </message>
    <message>
        <source>第【1】个温度</source>
        <translation>Temperature 1</translation>
    </message>
    <message>
        <source>第【2】个温度</source>
        <translation>Temperature 2</translation>
    </message>
    <message>
        <source>第【3】个温度</source>
        <translation>Temperature 3</translation>
    </message>
    <message>
        <source>第【4】个温度</source>
        <translation>Temperature 4</translation>
    </message>
    <message>
        <source>第【5】个温度</source>
        <translation>Temperature 5</translation>
    </message>
    <message>
        <source>第【6】个温度</source>
        <translation>Temperature 6</translation>
    </message>
    <message>
        <source>第【7】个温度</source>
        <translation>Temperature 7</translation>
    </message>
    <message>
        <source>第【8】个温度</source>
        <translation>Temperature 8</translation>
    </message>
    <message>
        <source>第【1】节电芯</source>
        <translation>Cell 1</translation>
    </message>
    <message>
        <source>第【2】节电芯</source>
        <translation>Cell 2</translation>
    </message>
    <message>
        <source>第【3】节电芯</source>
        <translation>Cell 3</translation>
    </message>
    <message>
        <source>第【4】节电芯</source>
        <translation>Cell 4</translation>
    </message>
    <message>
        <source>第【5】节电芯</source>
        <translation>Cell 5</translation>
    </message>
    <message>
        <source>第【6】节电芯</source>
        <translation>Cell 6</translation>
    </message>
    <message>
        <source>第【7】节电芯</source>
        <translation>Cell 7</translation>
    </message>
    <message>
        <source>第【8】节电芯</source>
        <translation>Cell 8</translation>
    </message>
    <message>
        <source>第【9】节电芯</source>
        <translation>Cell 9</translation>
    </message>
    <message>
        <source>第【10】节电芯</source>
        <translation>Cell 10</translation>
    </message>
    <message>
        <source>第【11】节电芯</source>
        <translation>Cell 11</translation>
    </message>
    <message>
        <source>第【12】节电芯</source>
        <translation>Cell 12</translation>
    </message>
    <message>
        <source>第【13】节电芯</source>
        <translation>Cell 13</translation>
    </message>
    <message>
        <source>第【14】节电芯</source>
        <translation>Cell 14</translation>
    </message>
    <message>
        <source>第【15】节电芯</source>
        <translation>Cell 15</translation>
    </message>
    <message>
        <source>第【16】节电芯</source>
        <translation>Cell 16</translation>
    </message>
    <message>
        <source>上传K</source>
        <translation>Read K</translation>
    </message>
    <message>
        <source>上传B</source>
        <translation>Read B</translation>
    </message>
    <message>
        <source>上传SK</source>
        <translation>Read SK</translation>
    </message>
    <message>
        <source>上传SB</source>
        <translation>Read SB</translation>
    </message>
    <message>
        <source>尚未从模块读取KB，无法对比！</source>
        <translation>KB not read from the module yet: nothing to compare!</translation>
    </message>
    <message>
        <source>对比失败：%1 不是长格式KB文件！</source>
        <translation>Compare failed: %1 is not a long-layout KB file!</translation>
    </message>
    <message>
        <source>对比失败：%1 不是短格式KB文件！</source>
        <translation>Compare failed: %1 is not a short-layout KB file!</translation>
    </message>
    <message>
        <source>%1 项与文件不同</source>
        <translation>%1 value(s) differ from the file</translation>
    </message>
    <message>
        <source>与文件对比...</source>
        <translation>Compare with file…</translation>
    </message>
    <message>
        <source>尚未从模块读取参数，无法对比！</source>
        <translation>Parameters not read from the module yet: nothing to compare!</translation>
    </message>
    <message>
        <source>对比失败：%1 不是BMS参数文件！</source>
        <translation>Compare failed: %1 is not a BMS parameter file!</translation>
    </message>
    <message>
        <source>把从模块读取的值与文件对比</source>
        <translation>Compare the values read from the module with a file</translation>
    </message>
</context>
<context>
    <name>cli</name>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>第 %1 个字符不是十六进制数字：&apos;%2&apos;</source>
        <translation>not a hex digit at character %1: &apos;%2&apos;</translation>
    </message>
    <message>
        <source>十六进制数字的个数是奇数（%1）</source>
        <translation>odd number of hex digits (%1)</translation>
    </message>
    <message>
        <source>--last 只用于告警历史</source>
        <translation>--last is for the alarm history only</translation>
    </message>
    <message>
        <source>什么也没有擦除</source>
        <translation>nothing erased</translation>
    </message>
    <message>
        <source>数据库：%1 行在 Data.db 中等待下次运行</source>
        <translation>database: %1 rows wait in Data.db for the next run</translation>
    </message>
    <message>
        <source>%2 条记录中到达 %1 条；什么也没有擦除</source>
        <translation>%1 of %2 records arrived; nothing erased</translation>
    </message>
    <message>
        <source>%1 条记录在 %2 中，已在模块中擦除</source>
        <translation>%1 records in %2, erased in the module</translation>
    </message>
    <message>
        <source>%1 条记录在 %2 中</source>
        <translation>%1 records in %2</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1：未发送（未登录）</source>
        <translation>%1: not sent (not logged in)</translation>
    </message>
    <message>
        <source>无法打开：%1</source>
        <translation>cannot open: %1</translation>
    </message>
    <message>
        <source>无法写入帧记录 %1：%2</source>
        <translation>cannot write the trace %1: %2</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>the port is not open</translation>
    </message>
    <message>
        <source>未登录</source>
        <translation>not logged in</translation>
    </message>
    <message>
        <source>下一帧 %1</source>
        <translation>the next frame %1</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 已断开：%2</source>
        <translation>%1 went away: %2</translation>
    </message>
    <message>
        <source>%1 上 %3 ms 内没有对 %2 的应答</source>
        <translation>no answer on %1 to %2 within %3 ms</translation>
    </message>
    <message>
        <source>数据库：又可以连接</source>
        <translation>database: reachable again</translation>
    </message>
    <message>
        <source>数据库：%1</source>
        <translation>database: %1</translation>
    </message>
    <message>
        <source>应答中没有 48 个参数</source>
        <translation>the answer does not hold 48 parameters</translation>
    </message>
    <message>
        <source>应答中没有校准块</source>
        <translation>the answer does not hold a calibration block</translation>
    </message>
    <message>
        <source>-o 只用于 params（.bms）和 kb（.kb），不用于 %1</source>
        <translation>-o is for params (.bms) and kb (.kb), not %1</translation>
    </message>
    <message>
        <source>--csv 只用于 telemetry 和 adc</source>
        <translation>--csv is for telemetry and adc</translation>
    </message>
    <message>
        <source>被 %1 停止</source>
        <translation>stopped by %1</translation>
    </message>
    <message>
        <source>无法同步 %1：%2</source>
        <translation>cannot sync %1: %2</translation>
    </message>
    <message>
        <source>无法把 %1 改名为 %2：%3</source>
        <translation>cannot rename %1 to %2: %3</translation>
    </message>
    <message>
        <source>；%2 条记录中的 %1 条在 %3 中</source>
        <translation>; %1 of %2 records are in %3</translation>
    </message>
    <message>
        <source>没有输入密码；没有更改</source>
        <translation>no password given; nothing changed</translation>
    </message>
    <message>
        <source>新的维护密码：</source>
        <translation>New maintenance password: </translation>
    </message>
    <message>
        <source>密码至少需要 %1 个字符；没有更改</source>
        <translation>a password needs at least %1 characters; nothing changed</translation>
    </message>
    <message>
        <source>再输入一次：</source>
        <translation>The same again: </translation>
    </message>
    <message>
        <source>两次输入不同；没有更改</source>
        <translation>the two entries differ; nothing changed</translation>
    </message>
    <message>
        <source>维护密码已更改（%1）。</source>
        <translation>The maintenance password is changed (%1).</translation>
    </message>
    <message>
        <source>无法建立文件夹 %1</source>
        <translation>cannot make the folder %1</translation>
    </message>
    <message>
        <source>--database 须与 --record 同用</source>
        <translation>--database goes with --record</translation>
    </message>
    <message>
        <source>收到一个应答后被 %1 停止</source>
        <translation>stopped by %1 after 1 answer</translation>
    </message>
    <message>
        <source>收到 %2 个应答后被 %1 停止</source>
        <translation>stopped by %1 after %2 answers</translation>
    </message>
    <message>
        <source>；并非每个应答都能保存在 %1 和 Data.db 中</source>
        <translation>; not every answer could be kept in %1 and Data.db</translation>
    </message>
    <message>
        <source>；每个应答都在 %1 和 Data.db 中</source>
        <translation>; every answer is in %1 and Data.db</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>模块没有接受%1：写入 %2，读回 %3</source>
        <translation>the module did not take the %1: wrote %2, read back %3</translation>
    </message>
    <message>
        <source>时钟</source>
        <translation>clock</translation>
    </message>
    <message>
        <source>%1 不是长格式校准文件（模块的格式）</source>
        <translation>%1 is not a long calibration file (the module&apos;s layout)</translation>
    </message>
    <message>
        <source>%1 不是短格式校准文件（模块的格式）</source>
        <translation>%1 is not a short calibration file (the module&apos;s layout)</translation>
    </message>
    <message>
        <source>无法把模块的校准值保存在 %1：%2；什么也没有写入</source>
        <translation>cannot keep the module&apos;s calibration in %1: %2; nothing written</translation>
    </message>
    <message>
        <source>写入前模块的校准值保存在 %1</source>
        <translation>the module&apos;s calibration before the write is kept in %1</translation>
    </message>
    <message>
        <source>校准值</source>
        <translation>calibration values</translation>
    </message>
    <message>
        <source>该文件</source>
        <translation>the file</translation>
    </message>
    <message>
        <source>其他值</source>
        <translation>other values</translation>
    </message>
    <message>
        <source>延时</source>
        <translation>delays</translation>
    </message>
    <message>
        <source>额定容量</source>
        <translation>rated capacity</translation>
    </message>
    <message>
        <source>序列号 &quot;0&quot; 不会写入</source>
        <translation>the serial number &quot;0&quot; is not written</translation>
    </message>
    <message>
        <source>序列号在 GBK 中有 %1 字节；最多 19 字节</source>
        <translation>the serial number is %1 bytes in GBK; 19 at most</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>serial number</translation>
    </message>
    <message>
        <source>%1 或以上</source>
        <translation>%1 or more</translation>
    </message>
    <message>
        <source>%1 必须是 %2，而不是 %3</source>
        <translation>%1 must be %2, not %3</translation>
    </message>
    <message>
        <source>%1：模块 %2，文件 %3</source>
        <translation>%1: module %2, file %3</translation>
    </message>
    <message>
        <source>%1 项与文件不同</source>
        <translation>%1 value(s) differ from the file</translation>
    </message>
    <message>
        <source>（只比较 .kb 文件所含的值：温度 K 只有 1..4）</source>
        <translation>(only the values a .kb file holds are compared: temperature K 1..4 only)</translation>
    </message>
    <message>
        <source>%1 不是参数文件（48 个整数）</source>
        <translation>%1 is not a parameter file (48 integers)</translation>
    </message>
    <message>
        <source>应答不完整</source>
        <translation>the answer is incomplete</translation>
    </message>
    <message>
        <source>模块的时钟不是日期：%1</source>
        <translation>the module&apos;s clock is no date: %1</translation>
    </message>
    <message>
        <source>步骤</source>
        <translation>step</translation>
    </message>
    <message>
        <source>期望</source>
        <translation>expected</translation>
    </message>
    <message>
        <source>实测</source>
        <translation>measured</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>result</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <source>%1 步，%2 步失败</source>
        <translation>%1 steps, %2 failed</translation>
    </message>
    <message>
        <source>端口已断开</source>
        <translation>the port went away</translation>
    </message>
    <message>
        <source>%1 应在 %2..%3 之间</source>
        <translation>%1 must be within %2..%3</translation>
    </message>
    <message>
        <source>%1 不能为负数</source>
        <translation>%1 must not be negative</translation>
    </message>
    <message>
        <source>未知的键 %1</source>
        <translation>unknown key %1</translation>
    </message>
    <message>
        <source>%1 应为一节（[%1]）</source>
        <translation>%1 must be a section ([%1])</translation>
    </message>
    <message>
        <source>%1 应为文本</source>
        <translation>%1 must be a text</translation>
    </message>
    <message>
        <source>%1 应为整数</source>
        <translation>%1 must be an integer</translation>
    </message>
    <message>
        <source>%1 应为 [最小值, 最大值]（两个整数）</source>
        <translation>%1 must be [min, max] (two integers)</translation>
    </message>
    <message>
        <source>%1 的范围颠倒：%2 大于 %3</source>
        <translation>%1 is reversed: %2 is greater than %3</translation>
    </message>
    <message>
        <source>%1 应为 &quot;none&quot; 或位名称的列表</source>
        <translation>%1 must be &quot;none&quot; or a list of bit ids</translation>
    </message>
    <message>
        <source>未知的位 %1（可用：%2）</source>
        <translation>unknown bit %1 (there are: %2)</translation>
    </message>
    <message>
        <source>%1 不是有效的正则表达式：%2</source>
        <translation>%1 is no valid regular expression: %2</translation>
    </message>
    <message>
        <source>TOML 语法错误：%1</source>
        <translation>TOML syntax error: %1</translation>
    </message>
    <message>
        <source>没有读到数值</source>
        <translation>no value was read</translation>
    </message>
    <message>
        <source>%1 超出范围</source>
        <translation>%1 is out of range</translation>
    </message>
    <message>
        <source>不允许的位：%1</source>
        <translation>bits not allowed: %1</translation>
    </message>
    <message>
        <source>时钟与本机相差 %1 秒</source>
        <translation>the clock is %1 s off this host&apos;s</translation>
    </message>
    <message>
        <source>序列号不符合模式</source>
        <translation>the serial number does not match the pattern</translation>
    </message>
    <message>
        <source>须为 %1 到 %2 之间的整数</source>
        <translation>must be a whole number from %1 to %2</translation>
    </message>
    <message>
        <source>须为 %1 到 %2 之间的秒数</source>
        <translation>must be seconds from %1 to %2</translation>
    </message>
    <message>
        <source>须为 0 或 1</source>
        <translation>must be 0 or 1</translation>
    </message>
    <message>
        <source>%1：[%2] %3=%4：%5</source>
        <translation>%1: [%2] %3=%4: %5</translation>
    </message>
    <message>
        <source>MQTT：已连接</source>
        <translation>MQTT: connected</translation>
    </message>
    <message>
        <source>MQTT：%1</source>
        <translation>MQTT: %1</translation>
    </message>
    <message>
        <source>%1 不是快照文件夹（其中没有 snapshot.json、history.csv、auto-saved.csv 或 trace.txt）</source>
        <translation>%1 is not a snapshot folder (it holds no snapshot.json, history.csv, auto-saved.csv or trace.txt)</translation>
    </message>
    <message>
        <source>标准输入超过 %1</source>
        <translation>standard input holds more than %1</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>须为 %1 之一</source>
        <translation>must be one of %1</translation>
    </message>
    <message>
        <source>密码最多 %1 个字节；没有更改</source>
        <translation>a password holds at most %1 bytes; nothing changed</translation>
    </message>
    <message>
        <source>无法读取设置文件 %1：%2</source>
        <translation>cannot read the settings file %1: %2</translation>
    </message>
    <message>
        <source>按检查计划（TOML）检查一个模块：遥测的限值、状态位、参数与标准 .bms 文件的比较、每个校准 K 的范围、时钟偏差和序列号的模式。退出码 0 每步通过，1 有步骤失败，2 计划或用法错误（未发送任何请求），3 完全没有应答，4 端口，5 无法写入 JUnit 文件。</source>
        <translation>Checks one module against a plan (TOML): limits of the telemetry, status bits, the parameters against a golden .bms file, the range of every calibration K, the clock&apos;s drift and the serial number&apos;s pattern. Exit 0 every step passed, 1 a step failed, 2 a plan or usage error (nothing sent), 3 no answer at all, 4 the port, 5 the JUnit file cannot be written.</translation>
    </message>
    <message>
        <source>把各步骤写入 JUnit XML 文件</source>
        <translation>write the steps as a JUnit XML file</translation>
    </message>
    <message>
        <source>检查时钟前把模块时钟设为本机时间</source>
        <translation>set the module&apos;s clock to this host&apos;s time before the clock is checked</translation>
    </message>
    <message>
        <source>输出 qorbms 的 bash 补全脚本。</source>
        <translation>Prints the bash completion script of qorbms.</translation>
    </message>
    <message>
        <source>改为写入此文件</source>
        <translation>write it to this file instead</translation>
    </message>
    <message>
        <source>让字节经过本工具的接收路径（扫描、校验、结果行、分发），输出找到的每一帧及其结果和
解码字段，以及每段未成帧的字节（skipped offset= size= reason=no marker|bad length|
bad checksum）。字段是线上的原始值（延时以 100 ms 计，容量以 mAh 计，时钟为七个数）；
`read` 按窗口的方式显示数值。</source>
        <translation>Runs bytes through the tool&apos;s receive path (scanner, validator, result line, dispatch)
and prints every frame found with its result and decoded fields, and every span of
bytes that formed no frame (skipped offset= size= reason=no marker|bad length|
bad checksum). The fields are the wire&apos;s raw values (delays in counts of 100 ms,
capacity in mAh, the clock&apos;s seven numbers); `read` shows the values as the window does.</translation>
    </message>
    <message>
        <source>收到的字节，十六进制，可带空格（默认：标准输入）</source>
        <translation>the received bytes in hexadecimal, spaces optional (default: standard input)</translation>
    </message>
    <message>
        <source>每帧一个 JSON 对象，每段未成帧的字节一个 {&quot;skipped&quot;: {...}}</source>
        <translation>one JSON object per frame, and {&quot;skipped&quot;: {...}} per span that is no frame</translation>
    </message>
    <message>
        <source>按未注册状态校验（默认：已注册）</source>
        <translation>validate as not logged in (default: logged in)</translation>
    </message>
    <message>
        <source>把模块的数值与窗口保存的文件比较：每个不同的数值连同其标题、模块的值和文件的值。退出码 0 相同，1 不同，2 用法错误或文件格式不对，3 无应答或被拒绝，4 端口。</source>
        <translation>Compares the module&apos;s values with a file of the window: each value that differs with its caption, the module&apos;s value and the file&apos;s. Exit 0 equal, 1 different, 2 usage or a file that is not one, 3 no answer or a refusal, 4 the port.</translation>
    </message>
    <message>
        <source>比较什么：
  params：48 个参数与 .bms 文件
  kb：.kb 文件所含的值（模块格式的 K 和 B 以及温度 K 1..4；
      温度 K 5..8 不在文件中）</source>
        <translation>what to compare:
  params: the 48 parameters with a .bms file
  kb: the values a .kb file holds (K and B of the module&apos;s layout and
      temperature K 1..4; temperature K 5..8 are not in the file)</translation>
    </message>
    <message>
        <source>把模块的历史告警记录（或自动保存的遥测记录）读入窗口格式的 CSV 文件，记录到达即写入。
读取期间文件名为 NAME.partial.csv；传输完整后改名为 NAME.csv。</source>
        <translation>Reads the module&apos;s alarm history (or its auto-saved telemetry) into a CSV file in the
window&apos;s format, written as the records arrive. While it runs the file is called
NAME.partial.csv; a complete transfer renames it to NAME.csv.</translation>
    </message>
    <message>
        <source>改为读取自动保存的遥测记录</source>
        <translation>the auto-saved telemetry records instead</translation>
    </message>
    <message>
        <source>只读最新的 N 条告警记录（1..256）</source>
        <translation>only the newest N alarm records (1..256)</translation>
    </message>
    <message>
        <source>CSV 文件</source>
        <translation>the CSV file</translation>
    </message>
    <message>
        <source>传输完整并核对后擦除模块中的记录</source>
        <translation>erase the records in the module after a complete, verified transfer</translation>
    </message>
    <message>
        <source>完整传输的记录也存入 Data.db 并发送到此共享 PostgreSQL 数据库，postgresql://user@host:port/dbname（默认：ParaSeting.ini 的 [Database] url=）</source>
        <translation>also keep the records of a complete transfer in Data.db and send them to this shared PostgreSQL database, postgresql://user@host:port/dbname (default: [Database] url= of ParaSeting.ini)</translation>
    </message>
    <message>
        <source>串口设备（默认：数据文件夹中 ParaSeting.ini 的 commset）</source>
        <translation>serial device (default: commset of ParaSeting.ini in the data folder)</translation>
    </message>
    <message>
        <source>波特率（默认：ParaSeting.ini 的 baudrate）</source>
        <translation>baud rate (default: baudrate of ParaSeting.ini)</translation>
    </message>
    <message>
        <source>模块的总线地址</source>
        <translation>the module&apos;s bus address</translation>
    </message>
    <message>
        <source>每个应答的等待时间（毫秒）</source>
        <translation>milliseconds to wait for each answer</translation>
    </message>
    <message>
        <source>机器可读的输出（一个 JSON 对象）</source>
        <translation>machine-readable output (one JSON object)</translation>
    </message>
    <message>
        <source>ParaSeting.ini 和记录所在的文件夹</source>
        <translation>folder of ParaSeting.ini and the records</translation>
    </message>
    <message>
        <source>把收发的每一帧连同时间写入此文件</source>
        <translation>write every frame sent and received, with its time, to this file</translation>
    </message>
    <message>
        <source>显示文字的语言（默认：ParaSeting.ini 的 [UI] lang，否则 zh）；文件和 JSON 键在两种语言下相同</source>
        <translation>language of the texts shown (default: [UI] lang of ParaSeting.ini, else zh); files and JSON keys are the same in both</translation>
    </message>
    <message>
        <source>列出本机的串口。</source>
        <translation>Lists the serial ports of this machine.</translation>
    </message>
    <message>
        <source>一个含端口数组的 JSON 对象</source>
        <translation>one JSON object with an array of ports</translation>
    </message>
    <message>
        <source>单体电压、电流、温度、状态</source>
        <translation>cell voltages, current, temperatures, state</translation>
    </message>
    <message>
        <source>48 个保护参数（P1..P48）</source>
        <translation>the 48 protection parameters (P1..P48)</translation>
    </message>
    <message>
        <source>校准值（K/B）</source>
        <translation>the calibration values (K/B)</translation>
    </message>
    <message>
        <source>固件版本</source>
        <translation>firmware version</translation>
    </message>
    <message>
        <source>模块时钟及其与本机的偏差</source>
        <translation>the module clock and its drift against this host</translation>
    </message>
    <message>
        <source>过流延时</source>
        <translation>over-current delays</translation>
    </message>
    <message>
        <source>ADC 原始计数</source>
        <translation>raw converter counts</translation>
    </message>
    <message>
        <source>运行时间计数和上次退出原因</source>
        <translation>run-time counters and the reason of the last exit</translation>
    </message>
    <message>
        <source>时钟偏差（模块减本机）</source>
        <translation>Clock drift (module minus host)</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>从模块读取一项并输出。</source>
        <translation>Reads one thing from the module and prints it.</translation>
    </message>
    <message>
        <source>读取什么：</source>
        <translation>what to read:</translation>
    </message>
    <message>
        <source>params：.bms 文件，kb：.kb 文件（窗口的格式）</source>
        <translation>params: a .bms file, kb: a .kb file (the window&apos;s format)</translation>
    </message>
    <message>
        <source>telemetry 和 adc：窗口写入其 CSV 日志的表头和一行</source>
        <translation>telemetry and adc: the header and the line the window writes to its CSV log</translation>
    </message>
    <message>
        <source>把快照文件夹（qorbms snapshot -o DIR）做成 PDF 服务报告，无需模块和显示器：模块的身份、含单体电压的状态、设置（参数、校准、延时）以及历史的时间线和趋势。文件夹所缺的内容在其位置和标准错误输出中说明。</source>
        <translation>Makes the service report of a snapshot folder (qorbms snapshot -o DIR) as a PDF, without a module and without a display: the module&apos;s identity, its state with the cell voltages, its set-up (parameters, calibration, delays) and its histories as time lines and trends. What the folder lacks is said in its place and on standard error.</translation>
    </message>
    <message>
        <source>PDF 文件；- 为标准输出</source>
        <translation>the PDF file; - for standard output</translation>
    </message>
    <message>
        <source>两次询问维护视图的新密码（至少 8 个字符），并把其加盐散列存入数据文件夹的 ParaSeting.ini。</source>
        <translation>Asks twice for the new password of the maintenance view (at least 8 characters) and
stores a salted hash of it in ParaSeting.ini of the data folder.</translation>
    </message>
    <message>
        <source>数据文件夹（默认：可执行文件所在的文件夹）</source>
        <translation>the data folder (default: the executable&apos;s folder)</translation>
    </message>
    <message>
        <source>在新的伪终端上启动一个虚拟电池模块，输出其设备路径，并应答请求直到被中断（SIGINT 或 SIGTERM）。</source>
        <translation>Starts a virtual battery module on a new pseudo-terminal, prints its device path and
answers requests until interrupted (SIGINT or SIGTERM).</translation>
    </message>
    <message>
        <source>另建指向设备的符号链接 PATH（退出时删除）</source>
        <translation>also make the symbolic link PATH to the device (removed on exit)</translation>
    </message>
    <message>
        <source>模块的总线地址，0..63（默认 0）</source>
        <translation>the module&apos;s bus address, 0..63 (default 0)</translation>
    </message>
    <message>
        <source>按 N 波特的速度输出，每字节 10 位；0 = 不限速（默认 9600）</source>
        <translation>pace the output at N baud, 10 bits per byte; 0 = unpaced (default 9600)</translation>
    </message>
    <message>
        <source>校准值的 L = 71（长格式）或 63（短格式）；默认长格式</source>
        <translation>calibration values with L = 71 (long) or 63 (short); default long</translation>
    </message>
    <message>
        <source>版本的 L = 85（长格式）或 15（短格式）；默认长格式</source>
        <translation>version with L = 85 (long) or 15 (short); default long</translation>
    </message>
    <message>
        <source>模块中的历史告警记录数，0..65535（默认 12）</source>
        <translation>history alarm records in the module, 0..65535 (default 12)</translation>
    </message>
    <message>
        <source>历史记录帧的 L = 433（长格式）或 413（短格式）；默认长格式</source>
        <translation>history frames with L = 433 (long) or 413 (short); default long</translation>
    </message>
    <message>
        <source>自动保存的遥测记录数，0..65535（默认 8）</source>
        <translation>auto-saved telemetry records, 0..65535 (default 8)</translation>
    </message>
    <message>
        <source>记录流各帧之间的静默（毫秒），110..10000（默认 200；
主机在静默 100 ms 后结束一个数据块）</source>
        <translation>silence between the frames of a record stream in ms, 110..10000 (default 200;
the host ends a burst after 100 ms of silence)</translation>
    </message>
    <message>
        <source>每 N 秒发送一条文字消息（0x94）；0 = 从不</source>
        <translation>send a text message (0x94) every N seconds; 0 = never</translation>
    </message>
    <message>
        <source>在每个应答上加一种故障；可给多次：
  garbage        每帧前加几个噪声字节
  split          每帧被超过 100 ms 的停顿切成两段
  stream         记录流的各帧紧接着发送
  bad-checksum   错误的校验字节
  wrong-address  帧带另一个总线地址
  status         非零状态字节（7，操作错误）
  silence        完全不应答
  ignore-writes  确认写入（时钟、序列号、延时、K/B ……）
                 但保留旧值</source>
        <translation>put a fault on every answer; may be given more than once:
  garbage        a few noise bytes just before each frame
  split          each frame cut in two by a pause longer than 100 ms
  stream         the frames of a record stream sent back to back
  bad-checksum   a wrong checksum byte
  wrong-address  the frame carries another bus address
  status         a non-zero status byte (7, operation error)
  silence        no answer at all
  ignore-writes  acknowledge writes (clock, serial number, delays, K/B ...)
                 and keep the old values</translation>
    </message>
    <message>
        <source>文件夹（不存在时创建）</source>
        <translation>the folder (made when missing)</translation>
    </message>
    <message>
        <source>用法</source>
        <translation>Usage</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>OPTIONS</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>POSITIONALS</translation>
    </message>
    <message>
        <source>必需</source>
        <translation>REQUIRED</translation>
    </message>
    <message>
        <source>未知的选项或参数：%1</source>
        <translation>unknown option or argument: %1</translation>
    </message>
    <message>
        <source>缺少 %1</source>
        <translation>%1 is required</translation>
    </message>
    <message>
        <source>%1：%2 不在 %3 到 %4 之间</source>
        <translation>%1: %2 is not between %3 and %4</translation>
    </message>
    <message>
        <source>%1：%2 不是 %3 之一</source>
        <translation>%1: %2 is not one of %3</translation>
    </message>
    <message>
        <source>%1：%2 不是此选项能取的值</source>
        <translation>%1: %2 is not a value this option takes</translation>
    </message>
    <message>
        <source>%2：%1 不是此选项能取的值</source>
        <translation>%2: %1 is not a value this option takes</translation>
    </message>
    <message>
        <source>%1 后缺少值</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>%1 是开关，不取值</source>
        <translation>%1 is a flag and takes no value</translation>
    </message>
    <message>
        <source>%2 要 %1 个值，给了 %3 个</source>
        <translation>%2 takes %1 values, %3 given</translation>
    </message>
    <message>
        <source>%1 须与 %2 同用</source>
        <translation>%1 needs %2</translation>
    </message>
    <message>
        <source>%1 不能与 %2 同用</source>
        <translation>%1 cannot be used with %2</translation>
    </message>
    <message>
        <source>显示此帮助并退出</source>
        <translation>print this help and exit</translation>
    </message>
    <message>
        <source>参数有误：%1</source>
        <translation>bad arguments: %1</translation>
    </message>
    <message>
        <source>加 --help 查看用法。</source>
        <translation>Run with --help for more information.</translation>
    </message>
    <message>
        <source>mqtts:// 代理的 CA 证书文件（默认：系统的 CA）</source>
        <translation>the CA certificate file of an mqtts:// broker (default: the system&apos;s CAs)</translation>
    </message>
    <message>
        <source>第一行为代理用户名、第二行为密码的文件，只允许其所有者读取</source>
        <translation>a file with the broker&apos;s user name on its first line and the password on its second, readable by its owner only</translation>
    </message>
    <message>
        <source>不发布 Home Assistant 发现配置</source>
        <translation>no Home Assistant discovery configs</translation>
    </message>
    <message>
        <source>定时查询遥测，每个应答输出一行 JSON（或一行 CSV）。</source>
        <translation>Queries telemetry periodically and prints one JSON line (or CSV row) per answer.</translation>
    </message>
    <message>
        <source>两次查询之间的秒数</source>
        <translation>seconds between queries</translation>
    </message>
    <message>
        <source>N 个应答后停止（默认：直到被中断；SIGTERM 为正常结束，退出码 0）</source>
        <translation>stop after N answers (default: until interrupted; SIGTERM is a normal end, exit 0)</translation>
    </message>
    <message>
        <source>输出窗口的 NoModule.csv 行而不是 JSON 行</source>
        <translation>the window&apos;s NoModule.csv rows instead of JSON lines</translation>
    </message>
    <message>
        <source>与 --record 同用时，另把各行发送到此共享 PostgreSQL 数据库，postgresql://user@host:port/dbname（默认：ParaSeting.ini 的 [Database] url=；密码放在 ~/.pgpass 或 PGPASSFILE）</source>
        <translation>with --record, also send the rows to this shared PostgreSQL database, postgresql://user@host:port/dbname (default: [Database] url= of ParaSeting.ini; the password goes in ~/.pgpass or PGPASSFILE)</translation>
    </message>
    <message>
        <source>不按应答输出行</source>
        <translation>no line per answer</translation>
    </message>
    <message>
        <source>向模块写入一项设置，模块允许时读回。</source>
        <translation>Writes one setting to the module and reads it back where the module allows.</translation>
    </message>
    <message>
        <source>写入什么：</source>
        <translation>what to write:</translation>
    </message>
    <message>
        <source>值</source>
        <translation>the value(s)</translation>
    </message>
    <message>
        <source>期望 %1，实测 %2</source>
        <translation>expected %1, measured %2</translation>
    </message>
    <message>
        <source>(采样 %1/%2)</source>
        <translation>(sample %1/%2)</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>无，或只有 %1</source>
        <translation>none or only %1</translation>
    </message>
    <message>
        <source>与文件相同</source>
        <translation>equal</translation>
    </message>
    <message>
        <source>%1 %2，文件 %3</source>
        <translation>%1 %2, file %3</translation>
    </message>
    <message>
        <source>|偏差| &lt;= %1 s</source>
        <translation>|drift| &lt;= %1 s</translation>
    </message>
    <message>
        <source>qorbms：--lang 只取 en 或 zh
</source>
        <translation>qorbms: --lang takes en or zh
</translation>
    </message>
    <message>
        <source>qorbms：未知的参数“%1”
</source>
        <translation>qorbms: unknown argument &apos;%1&apos;
</translation>
    </message>
    <message>
        <source>在字节中找到的每一帧，已解码</source>
        <translation>every frame found in the bytes, decoded</translation>
    </message>
    <message>
        <source>新伪终端上的虚拟模块</source>
        <translation>a virtual module on a new pseudo-terminal</translation>
    </message>
    <message>
        <source>维护视图的密码</source>
        <translation>the password of the maintenance view</translation>
    </message>
    <message>
        <source>本机的串口</source>
        <translation>the serial ports of this machine</translation>
    </message>
    <message>
        <source>从模块读取一项</source>
        <translation>one thing from the module</translation>
    </message>
    <message>
        <source>遥测，每个应答一行</source>
        <translation>telemetry, one line per answer</translation>
    </message>
    <message>
        <source>写入一项设置，模块允许时读回</source>
        <translation>one setting, read back where the module allows</translation>
    </message>
    <message>
        <source>模块的参数或校准值与文件比较</source>
        <translation>the module&apos;s parameters or calibration against a file</translation>
    </message>
    <message>
        <source>按计划对模块做下线检查</source>
        <translation>an end-of-line check of the module against a plan</translation>
    </message>
    <message>
        <source>历史告警记录或自动保存记录</source>
        <translation>the alarm history or the auto-saved records</translation>
    </message>
    <message>
        <source>模块能告知的一切，供服务工单使用</source>
        <translation>all the module tells, for a service ticket</translation>
    </message>
    <message>
        <source>快照文件夹的服务报告（PDF）</source>
        <translation>the service report of a snapshot folder, as a PDF</translation>
    </message>
    <message>
        <source>bash 补全脚本</source>
        <translation>a bash completion script</translation>
    </message>
    <message>
        <source>PLAN.toml，最大 %1（也可以是管道）；其标准文件须是最大 %2 的普通文件</source>
        <translation>PLAN.toml, at most %1 (a pipe is read too); its golden file must be a regular file of at most %2</translation>
    </message>
    <message>
        <source>FILE.bms 或 FILE.kb（窗口的格式），最大 %1</source>
        <translation>FILE.bms or FILE.kb (the window&apos;s format), at most %1</translation>
    </message>
    <message>
        <source>快照文件夹；只读取其中的普通文件（snapshot.json 最大 %1，每个记录文件最大 %2，trace.txt 最大 %3）</source>
        <translation>the snapshot folder; only regular files inside it are read (snapshot.json up to %1, each record file up to %2, trace.txt up to %3)</translation>
    </message>
    <message>
        <source>模块应有参数的 .bms 文件（最大 %1）：每个不同的参数都会标出</source>
        <translation>a .bms file of the parameters the module should have (at most %1): each one that differs is marked</translation>
    </message>
    <message>
        <source>读取模块能告知的一切，写入一个文件夹供服务工单使用：snapshot.json、历史告警记录和
自动保存记录（history.csv、auto-saved.csv）以及本次会话的帧记录（trace.txt）。
模块拒绝或未应答的项目在文件夹中标为缺失，并在标准错误输出中逐行说明；此时退出码为 1。
额定容量例外：标准 3U 模块没有额定容量，缺少它只作说明，退出码仍为 0。</source>
        <translation>Reads everything the module tells and writes it into one folder for a service ticket:
snapshot.json, the alarm history and auto-saved records (history.csv,
auto-saved.csv) and the frame trace of the session (trace.txt).
An item the module refused or did not answer is marked missing in the folder and
told on standard error, one line each; the run then exits 1. The rated capacity is
the exception: a standard 3U module has none, so its absence is told but exits 0.</translation>
    </message>
    <message>
        <source>命令的退出码：
  0        完成（watch 收到 SIGTERM 也是，这是它的正常停止）
  1        模块拒绝或应答出错；snapshot：有项目被拒绝或未应答（逐个在标准
           错误输出中说明，文件夹仍会写出；只缺额定容量时退出码为 0：
           标准 3U 模块没有额定容量）
  2        用法或输入错误（未发送任何请求）
  3        在等待时间内没有应答
  4        无法打开端口，或端口已断开
  5        无法写入本地文件或数据库（或无法使用本地资源）；
           已有的文件保持原样
  128+N    被信号 N 中断（130 Ctrl+C，143 SIGTERM）；会说明保留了什么
</source>
        <translation>exit codes of the verbs:
  0        done (watch also after SIGTERM, its normal stop)
  1        the module refused or answered with an error; snapshot: an item was
           refused or not answered (each told on standard error, the folder is
           still written; a missing rated capacity alone exits 0: a standard 3U
           module has none)
  2        bad usage or input (nothing was sent)
  3        no answer within the time-out
  4        the port could not be opened, or went away
  5        a local file or database could not be written (or a local resource could
           not be used); an existing file stays as it was
  128+N    interrupted by signal N (130 Ctrl+C, 143 SIGTERM); what was kept is told
</translation>
    </message>
    <message>
        <source>在 http://ADDRESS:PORT/metrics 提供 Prometheus 指标（只给 PORT：在回环地址上）。没有身份验证：用其他机器能到达的地址（0.0.0.0、::、网络地址）时，这些网络上的任何人都能读到模块的数据，启动时会有警告</source>
        <translation>serve Prometheus metrics at http://ADDRESS:PORT/metrics (PORT alone: on the loopback address). Served without authentication: with an address other machines reach (0.0.0.0, ::, a network address) anyone on those networks reads the module&apos;s data, and a warning says so at start</translation>
    </message>
    <message>
        <source>警告：%1 上的指标无需认证即可读取：能连到此地址的任何机器都能读到模块的数据（只写端口则仅限本机）</source>
        <translation>warning: the metrics at %1 are served without authentication: every machine that reaches this address reads the module&apos;s data (PORT alone serves this machine only)</translation>
    </message>
    <message>
        <source>设置文件 %1 不是文本文件</source>
        <translation>the settings file %1 is not a text file</translation>
    </message>
    <message>
        <source>INI 设置文件：[Watch] port、baud、address、interval、timeout、data_dir、record、lang；[Database] url；[Mqtt] url、ca、credentials、discovery_prefix、discovery；[Metrics] listen（命令行给出的选项优先；每个值按其选项检查；GBK，或带字节顺序标记的 UTF-8；最大 %1）</source>
        <translation>an INI file with [Watch] port, baud, address, interval, timeout, data_dir, record, lang; [Database] url; [Mqtt] url, ca, credentials, discovery_prefix, discovery; [Metrics] listen (options given here win; each value is checked as its option is; GBK, or UTF-8 with a byte-order mark; at most %1)</translation>
    </message>
    <message>
        <source>%1：等待应答时被 %2 中断</source>
        <translation>%1: waiting for the answer, interrupted by %2</translation>
    </message>
    <message>
        <source>把每个应答发布到此 MQTT 代理，mqtt://host[:port] 或 mqtts://host[:port]（默认：[Mqtt] url=）；结束时最多等 %1 秒，直到代理确认收到每个状态</source>
        <translation>publish each answer to this MQTT broker, mqtt://host[:port] or mqtts://host[:port] (default: [Mqtt] url=); at the end, waits up to %1 s until the broker has acknowledged every state taken</translation>
    </message>
    <message>
        <source>Home Assistant 发现前缀（默认：homeassistant；不能为空，不能以 $ 开头，不能含 + 或 #）</source>
        <translation>the Home Assistant discovery prefix (default: homeassistant; not empty, no leading $, no + or #)</translation>
    </message>
    <message numerus="yes">
        <source>又有应答（之前 %n 次查询或连接失败）</source>
        <translation>
            <numerusform>answering again after %n failed query or connection attempt</numerusform>
            <numerusform>answering again after %n failed queries or connection attempts</numerusform>
        </translation>
    </message>
    <message>
        <source>同窗口的自动查询一样，另写数据文件夹中的 DataAccess/NoModule.csv 和 Data.db；数据文件夹无法使用时立即结束运行，记录连续 %1 秒无法保存时也结束（退出码 5），除非给了 --keep-going；遇到其他程序锁住 Data.db 的行会等待（最多 %2 行），锁解除后写入</source>
        <translation>also write DataAccess/NoModule.csv and Data.db in the data folder, as the window&apos;s automatic query does; a data folder that cannot be used ends the run at once, and records that cannot be kept for %1 s end it (exit 5) unless --keep-going; rows that meet another program&apos;s lock on Data.db wait (up to %2) and are written when it goes</translation>
    </message>
    <message>
        <source>计数应答错误而不结束运行，端口丢失时每 3 秒重新打开（同服务的运行方式）；与 --record 同用时，记录无法保存也继续运行（说明一次，计入 qorbms_record_errors_total）</source>
        <translation>count answer errors instead of ending the run, and open a lost port again every 3 s (as a service runs); with --record, go on when records cannot be kept (told once, counted in qorbms_record_errors_total)</translation>
    </message>
    <message>
        <source>无法使用数据文件夹 %1：%2</source>
        <translation>cannot use the data folder %1: %2</translation>
    </message>
    <message>
        <source>%1 s 以来没有记录能保存；继续查询（--keep-going）</source>
        <translation>no record could be kept for %1 s; querying on (--keep-going)</translation>
    </message>
    <message>
        <source>%1 s 以来没有记录能保存；结束运行</source>
        <translation>no record could be kept for %1 s; ending the run</translation>
    </message>
    <message numerus="yes">
        <source>%1 个应答，%n 次查询或连接失败</source>
        <translation>
            <numerusform>%1 answers, %n failed query or connection attempt</numerusform>
            <numerusform>%1 answers, %n failed queries or connection attempts</numerusform>
        </translation>
    </message>
    <message>
        <source>用法：qorbms [--data-dir DIR] [--demo] [--lang en|zh] [--database URL]
             [--mqtt URL] [--metrics ADDRESS:PORT] [--trace FILE]
      qorbms --version
      qorbms VERB ...   （qorbms VERB --help）

  --data-dir DIR  设置、日志和记录放在 DIR（默认：可执行文件所在的文件夹）
  --demo          启动内置的虚拟模块并把它用作串口
  --lang en|zh    本次运行窗口的语言（默认：ParaSeting.ini 的 [UI] lang，
                  否则 zh）
  --database URL  另把每条记录发送到共享的 PostgreSQL 数据库，
                  postgresql://user@host:port/dbname（默认：ParaSeting.ini
                  的 [Database] url=）；密码放在 ~/.pgpass 或 PGPASSFILE
  --mqtt URL      另把每条记录发布到 MQTT 代理，mqtt://host[:port] 或
                  mqtts://host[:port]，带 Home Assistant 发现（默认：
                  ParaSeting.ini 的 [Mqtt] url=，其他 [Mqtt] 键同样适用）
  --metrics ADDRESS:PORT  在 /metrics 提供 Prometheus 指标（只给 PORT：在
                  回环地址上；默认：[Metrics] listen=）。没有身份验证：用
                  0.0.0.0、:: 或网络地址时，这些网络上的任何人都能读到
                  模块的数据（启动时会有警告）
  --trace FILE    把收发的每一帧连同时间写入 FILE（同各命令的 --trace；
                  &quot;通信数据&quot;页保持为空）

命令：
</source>
        <translation>usage: qorbms [--data-dir DIR] [--demo] [--lang en|zh] [--database URL]
              [--mqtt URL] [--metrics ADDRESS:PORT] [--trace FILE]
       qorbms --version
       qorbms VERB ...   (qorbms VERB --help)

  --data-dir DIR  settings, logs and records go to DIR (default: the executable&apos;s folder)
  --demo          start the built-in virtual module and use it as the serial port
  --lang en|zh    the window&apos;s language for this run (default: [UI] lang of
                  ParaSeting.ini, else zh)
  --database URL  also send every record to a shared PostgreSQL database,
                  postgresql://user@host:port/dbname (default: [Database] url= of
                  ParaSeting.ini); the password goes in ~/.pgpass or PGPASSFILE
  --mqtt URL      also publish every record to an MQTT broker, mqtt://host[:port]
                  or mqtts://host[:port], with Home Assistant discovery (default:
                  [Mqtt] url= of ParaSeting.ini, whose other [Mqtt] keys apply)
  --metrics ADDRESS:PORT  serve Prometheus metrics at /metrics (PORT alone: on
                  the loopback address; default: [Metrics] listen=). There is no
                  authentication: with 0.0.0.0, :: or a network address anyone on
                  those networks reads the module&apos;s data (a warning at start
                  says so)
  --trace FILE    write every frame sent and received, with its time, to FILE
                  (as the verbs&apos; --trace; the page &quot;通信数据&quot; stays empty)

verbs:
</translation>
    </message>
    <message>
        <source>无法写入帧记录文件 %1：%2</source>
        <translation>cannot write the frame trace %1: %2</translation>
    </message>
</context>
<context>
    <name>commands</name>
    <message>
        <source>登录总线（地址 0）</source>
        <translation>log in to the bus (address 0)</translation>
    </message>
    <message>
        <source>退出登录（地址 0）</source>
        <translation>log out (address 0)</translation>
    </message>
    <message>
        <source>查询遥测</source>
        <translation>telemetry query</translation>
    </message>
    <message>
        <source>ADC 值</source>
        <translation>ADC values</translation>
    </message>
    <message>
        <source>固件版本</source>
        <translation>firmware version</translation>
    </message>
    <message>
        <source>读取校准值</source>
        <translation>read calibration values</translation>
    </message>
    <message>
        <source>写入校准值</source>
        <translation>write calibration values</translation>
    </message>
    <message>
        <source>写入 BMS 参数</source>
        <translation>write BMS parameters</translation>
    </message>
    <message>
        <source>打开充电开关</source>
        <translation>charge switch on</translation>
    </message>
    <message>
        <source>关闭充电开关</source>
        <translation>charge switch off</translation>
    </message>
    <message>
        <source>打开放电开关</source>
        <translation>discharge switch on</translation>
    </message>
    <message>
        <source>关闭放电开关</source>
        <translation>discharge switch off</translation>
    </message>
    <message>
        <source>退出记录</source>
        <translation>exit history</translation>
    </message>
    <message>
        <source>写入历史计数</source>
        <translation>write history counters</translation>
    </message>
    <message>
        <source>读取序列号</source>
        <translation>read serial number</translation>
    </message>
    <message>
        <source>写入序列号</source>
        <translation>write serial number</translation>
    </message>
    <message>
        <source>写入容量与寿命计数</source>
        <translation>write capacity and life counters</translation>
    </message>
    <message>
        <source>读取 BMS 参数</source>
        <translation>read BMS parameters</translation>
    </message>
    <message>
        <source>读取全部历史告警记录</source>
        <translation>read all history alarm records</translation>
    </message>
    <message>
        <source>擦除历史告警记录</source>
        <translation>erase history alarm records</translation>
    </message>
    <message>
        <source>设置模块时钟</source>
        <translation>set module clock</translation>
    </message>
    <message>
        <source>读取自动保存的遥测记录</source>
        <translation>read auto-saved telemetry records</translation>
    </message>
    <message>
        <source>擦除自动保存的遥测记录</source>
        <translation>erase auto-saved telemetry records</translation>
    </message>
    <message>
        <source>打开蜂鸣器</source>
        <translation>buzzer on</translation>
    </message>
    <message>
        <source>关闭蜂鸣器</source>
        <translation>buzzer off</translation>
    </message>
    <message>
        <source>读取过流保护延时</source>
        <translation>read over-current protection delays</translation>
    </message>
    <message>
        <source>写入过流保护延时</source>
        <translation>write over-current protection delays</translation>
    </message>
    <message>
        <source>打开充电限流回路</source>
        <translation>charge current-limit loop on</translation>
    </message>
    <message>
        <source>关闭充电限流回路</source>
        <translation>charge current-limit loop off</translation>
    </message>
    <message>
        <source>读取模块时钟</source>
        <translation>read module clock</translation>
    </message>
    <message>
        <source>读取最近 N 条历史告警记录</source>
        <translation>read the most recent N history alarm records</translation>
    </message>
    <message>
        <source>写入额定容量</source>
        <translation>write rated capacity</translation>
    </message>
    <message>
        <source>读取额定容量</source>
        <translation>read rated capacity</translation>
    </message>
</context>
<context>
    <name>common</name>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>大于 %1 字节</source>
        <translation>larger than %1 bytes</translation>
    </message>
</context>
<context>
    <name>editions</name>
    <message>
        <source>关于程序</source>
        <translation>About</translation>
    </message>
    <message>
        <source>名    称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>版    本：</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>日    期：</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>版    权：</source>
        <translation>Copyright:</translation>
    </message>
    <message>
        <source>许    可：</source>
        <translation>License:</translation>
    </message>
    <message>
        <source>作    者：</source>
        <translation>Author:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>QOR电池管理 测试版上位机</source>
        <translation>QOR Battery Manager (test edition) </translation>
    </message>
    <message>
        <source>QOR 版权所有</source>
        <translation>QOR, all rights reserved</translation>
    </message>
    <message>
        <source>切换版本</source>
        <translation>Change View</translation>
    </message>
    <message>
        <source>请输入切换密码：</source>
        <translation>Enter the password:</translation>
    </message>
    <message>
        <source>请先断开所有轮询！</source>
        <translation>Stop every automatic query first!</translation>
    </message>
</context>
<context>
    <name>monitoring</name>
    <message>
        <source>电芯压差</source>
        <translation>Cell spread</translation>
    </message>
    <message>
        <source>锂电池模块 BMS</source>
        <translation>Lithium battery module BMS</translation>
    </message>
    <message>
        <source>MQTT 地址“%1”：%2</source>
        <translation>MQTT URL &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>MQTT 地址为空</source>
        <translation>the MQTT URL is empty</translation>
    </message>
    <message>
        <source>地址中的密码会以明文留在设置和进程列表中；请删除它，把用户名和密码写入凭据文件（--mqtt-credentials 或 [Mqtt] credentials=，第一行用户名，第二行密码，权限 600）</source>
        <translation>a password in the URL would sit in the clear in the settings and the process list; remove it and put user and password into a credentials file (--mqtt-credentials or [Mqtt] credentials=: user on the first line, password on the second, mode 600)</translation>
    </message>
    <message>
        <source>用户名不写在地址中；请把用户名和密码写入凭据文件（--mqtt-credentials 或 [Mqtt] credentials=，第一行用户名，第二行密码，权限 600）</source>
        <translation>the user name does not go into the URL; put user and password into a credentials file (--mqtt-credentials or [Mqtt] credentials=: user on the first line, password on the second, mode 600)</translation>
    </message>
    <message>
        <source>协议必须是 mqtt:// 或 mqtts://</source>
        <translation>the scheme must be mqtt:// or mqtts://</translation>
    </message>
    <message>
        <source>不是有效的地址；应为 mqtt://主机[:端口] 或 mqtts://主机[:端口]</source>
        <translation>not a URL; expected mqtt://host[:port] or mqtts://host[:port]</translation>
    </message>
    <message>
        <source>没有主机名</source>
        <translation>no host</translation>
    </message>
    <message>
        <source>地址只能包含主机和端口，不能带路径、? 或 #</source>
        <translation>only a host and a port are taken: no path, ? or #</translation>
    </message>
    <message>
        <source>端口必须在 1 到 65535 之间</source>
        <translation>the port must be between 1 and 65535</translation>
    </message>
    <message>
        <source>Home Assistant 发现前缀为空</source>
        <translation>the Home Assistant discovery prefix is empty</translation>
    </message>
    <message>
        <source>Home Assistant 发现前缀“%1”含有 MQTT 通配符 +、# 或 NUL 字符</source>
        <translation>the Home Assistant discovery prefix &quot;%1&quot; contains an MQTT wildcard +, # or a NUL character</translation>
    </message>
    <message>
        <source>Home Assistant 发现前缀“%1”不能以 / 开头或结尾</source>
        <translation>the Home Assistant discovery prefix &quot;%1&quot; must not begin or end with /</translation>
    </message>
    <message>
        <source>MQTT 凭据文件 %1 不存在</source>
        <translation>the MQTT credentials file %1 does not exist</translation>
    </message>
    <message>
        <source>MQTT 凭据文件 %1 是一个文件夹</source>
        <translation>the MQTT credentials file %1 is a folder</translation>
    </message>
    <message>
        <source>MQTT 凭据文件 %1 不是普通文件</source>
        <translation>the MQTT credentials file %1 is not a regular file</translation>
    </message>
    <message>
        <source>MQTT 凭据文件 %1 可被其他用户读取或写入（权限 %2）；请执行 chmod 600 %1</source>
        <translation>the MQTT credentials file %1 can be read or written by other users (mode %2); run chmod 600 %1</translation>
    </message>
    <message>
        <source>无法读取 MQTT 凭据文件 %1：%2</source>
        <translation>cannot read the MQTT credentials file %1: %2</translation>
    </message>
    <message>
        <source>MQTT 凭据文件 %1 的第一行没有用户名</source>
        <translation>the first line of the MQTT credentials file %1 holds no user name</translation>
    </message>
    <message>
        <source>无法读取 MQTT CA 文件 %1</source>
        <translation>cannot read the MQTT CA file %1</translation>
    </message>
    <message>
        <source>给出了 CA 文件 %1，但地址 %2 不使用 TLS；请使用 mqtts://</source>
        <translation>a CA file %1 is given but the URL %2 does not use TLS; use mqtts://</translation>
    </message>
    <message>
        <source>服务器拒绝了连接（%1）</source>
        <translation>the server refused the connection (%1)</translation>
    </message>
    <message>
        <source>无法连接 MQTT 服务器 %1：%2</source>
        <translation>cannot connect to the MQTT server %1: %2</translation>
    </message>
    <message>
        <source>与 MQTT 服务器 %1 的连接中断：%2</source>
        <translation>the connection to the MQTT server %1 was lost: %2</translation>
    </message>
    <message>
        <source>Home Assistant 发现前缀“%1”不能以 $ 开头（$ 主题属于服务器）</source>
        <translation>The Home Assistant discovery prefix “%1” cannot start with $ (topics starting with $ belong to the broker)</translation>
    </message>
    <message>
        <source>MQTT 凭据文件 %1 中的用户名或密码超过 %2 字节，MQTT 无法传送</source>
        <translation>The user name or password in the MQTT credentials file %1 is longer than %2 bytes, more than MQTT can carry</translation>
    </message>
    <message>
        <source>服务器没有回应保活请求（保活间隔 %1 s）</source>
        <translation>the broker stopped answering its keep-alive (every %1 s)</translation>
    </message>
</context>
<context>
    <name>protocol</name>
    <message>
        <source>尚未注册，请先注册后通讯...</source>
        <translation>Not logged in: log in first...</translation>
    </message>
    <message>
        <source>串口未打开...</source>
        <translation>Serial port not open...</translation>
    </message>
    <message>
        <source>自动上发数据[]</source>
        <translation>Data sent by the module[]</translation>
    </message>
    <message>
        <source>注册</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Log Out</translation>
    </message>
    <message>
        <source>查询SBS数据</source>
        <translation>Read telemetry</translation>
    </message>
    <message>
        <source>查询ADC</source>
        <translation>Read ADC</translation>
    </message>
    <message>
        <source>查询IO状态</source>
        <translation>Read I/O state</translation>
    </message>
    <message>
        <source>查询版本</source>
        <translation>Read version</translation>
    </message>
    <message>
        <source>查询KB</source>
        <translation>Read K/B</translation>
    </message>
    <message>
        <source>设置KB</source>
        <translation>Write K/B</translation>
    </message>
    <message>
        <source>设置BMS</source>
        <translation>Write BMS</translation>
    </message>
    <message>
        <source>打开充电管</source>
        <translation>Charge On</translation>
    </message>
    <message>
        <source>关闭充电管</source>
        <translation>Charge Off</translation>
    </message>
    <message>
        <source>打开放电管</source>
        <translation>Discharge On</translation>
    </message>
    <message>
        <source>关闭放电管</source>
        <translation>Discharge Off</translation>
    </message>
    <message>
        <source>查询历史退出记录</source>
        <translation>Read run history</translation>
    </message>
    <message>
        <source>查询序列号</source>
        <translation>Read serial number</translation>
    </message>
    <message>
        <source>设置序列号</source>
        <translation>Write serial number</translation>
    </message>
    <message>
        <source>按序列号查询SBS数据</source>
        <translation>Read telemetry by serial number</translation>
    </message>
    <message>
        <source>查询BMS</source>
        <translation>Read BMS</translation>
    </message>
    <message>
        <source>查询历史告警记录</source>
        <translation>Read alarm history</translation>
    </message>
    <message>
        <source>成功擦除flash所有历史告警记录</source>
        <translation>Alarm history erased from flash</translation>
    </message>
    <message>
        <source>查询保存的TSBS记录</source>
        <translation>Read saved telemetry</translation>
    </message>
    <message>
        <source>成功擦除flash所有TSBS记录</source>
        <translation>Saved telemetry erased from flash</translation>
    </message>
    <message>
        <source>开启蜂鸣器</source>
        <translation>Buzzer On</translation>
    </message>
    <message>
        <source>关闭蜂鸣器</source>
        <translation>Buzzer Off</translation>
    </message>
    <message>
        <source>查询过流保护时间</source>
        <translation>Read overcurrent delays</translation>
    </message>
    <message>
        <source>设置过流保护时间</source>
        <translation>Write overcurrent delays</translation>
    </message>
    <message>
        <source>开启充电限流回路</source>
        <translation>Charge current limit on</translation>
    </message>
    <message>
        <source>关闭充电限流回路</source>
        <translation>Charge current limit off</translation>
    </message>
    <message>
        <source>获取系统时间</source>
        <translation>Read Clock</translation>
    </message>
    <message>
        <source>查询自动查询状态</source>
        <translation>Read auto-query state</translation>
    </message>
    <message>
        <source>停止自动查询</source>
        <translation>Stop auto query</translation>
    </message>
    <message>
        <source>开始自动查询</source>
        <translation>Start auto query</translation>
    </message>
    <message>
        <source>获取保护功能关闭状态</source>
        <translation>Read disabled protections</translation>
    </message>
    <message>
        <source>设置保护功能关闭</source>
        <translation>Disable protections</translation>
    </message>
    <message>
        <source>设置限流值成功</source>
        <translation>Current limit written</translation>
    </message>
    <message>
        <source>设置产品额定容量</source>
        <translation>Write rated capacity</translation>
    </message>
    <message>
        <source>获取产品额定容量</source>
        <translation>Read rated capacity</translation>
    </message>
    <message>
        <source>成功！</source>
        <translation> succeeded!</translation>
    </message>
    <message>
        <source>失败！接收长度错误</source>
        <translation> failed! Received length wrong</translation>
    </message>
    <message>
        <source>失败！命令长度错误</source>
        <translation> failed! Command length wrong</translation>
    </message>
    <message>
        <source>失败！单板类型错误</source>
        <translation> failed! Board type wrong</translation>
    </message>
    <message>
        <source>失败！命令号错误</source>
        <translation> failed! Command code wrong</translation>
    </message>
    <message>
        <source>失败！握手字错误</source>
        <translation> failed! Handshake word wrong</translation>
    </message>
    <message>
        <source>失败！校验和错误</source>
        <translation> failed! Checksum wrong</translation>
    </message>
    <message>
        <source>失败！操作错误</source>
        <translation> failed! Operation error</translation>
    </message>
    <message>
        <source>失败！未连接错误</source>
        <translation> failed! Not connected</translation>
    </message>
    <message>
        <source>失败！地址错误</source>
        <translation> failed! Address wrong</translation>
    </message>
    <message>
        <source>采样电压</source>
        <translation>Sample voltage</translation>
    </message>
    <message>
        <source>采样电流</source>
        <translation>Sample current</translation>
    </message>
    <message>
        <source>失败！其他未定义错误</source>
        <translation> failed! Undefined error</translation>
    </message>
    <message>
        <source>失败！default错误</source>
        <translation> failed! Unknown error</translation>
    </message>
</context>
<context>
    <name>qor::trends::TrendPage</name>
    <message>
        <source>电芯电压与压差【mV】</source>
        <translation>Cell voltages and spread [mV]</translation>
    </message>
    <message>
        <source>电流【mA】</source>
        <translation>Current [mA]</translation>
    </message>
    <message>
        <source>温度【℃】</source>
        <translation>Temperature [°C]</translation>
    </message>
    <message>
        <source>SOC【%】</source>
        <translation>SOC [%]</translation>
    </message>
    <message>
        <source>压差</source>
        <translation>Spread</translation>
    </message>
    <message>
        <source>压差【mV】</source>
        <translation>Spread [mV]</translation>
    </message>
    <message>
        <source>跟随最新</source>
        <translation>Follow newest</translation>
    </message>
    <message>
        <source>全部显示</source>
        <translation>Show All</translation>
    </message>
    <message>
        <source>实时数据</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>打开记录...</source>
        <translation>Open Record...</translation>
    </message>
    <message>
        <source>导出PNG...</source>
        <translation>Export PNG...</translation>
    </message>
    <message>
        <source>导出SVG...</source>
        <translation>Export SVG...</translation>
    </message>
    <message>
        <source>导出CSV...</source>
        <translation>Export CSV...</translation>
    </message>
    <message>
        <source>随新数据滚动时间轴</source>
        <translation>Scroll the time axis with new samples</translation>
    </message>
    <message>
        <source>显示全部数据</source>
        <translation>Show every sample</translation>
    </message>
    <message>
        <source>回到自动查询的实时数据</source>
        <translation>Back to the live automatic-query samples</translation>
    </message>
    <message>
        <source>打开 NoModule.csv 或 Data.db 中记录的数据</source>
        <translation>Open the samples recorded in NoModule.csv or Data.db</translation>
    </message>
    <message>
        <source>把曲线图保存为 PNG 图片</source>
        <translation>Save the charts as a PNG image</translation>
    </message>
    <message>
        <source>把曲线图保存为 SVG 图片</source>
        <translation>Save the charts as an SVG image</translation>
    </message>
    <message>
        <source>把可见时间范围内的数据保存为 CSV 文件</source>
        <translation>Save the samples of the visible time range as a CSV file</translation>
    </message>
    <message>
        <source>%1
时间：%2
数值：%3</source>
        <translation>%1
Time: %2
Value: %3</translation>
    </message>
    <message>
        <source>打开记录</source>
        <translation>Open Record</translation>
    </message>
    <message>
        <source>数据记录 (NoModule.csv *.csv Data.db *.db);;所有文件 (*)</source>
        <translation>Records (NoModule.csv *.csv Data.db *.db);;All files (*)</translation>
    </message>
    <message>
        <source>无法打开文件 %1</source>
        <translation>Cannot open the file %1</translation>
    </message>
    <message>
        <source>%1 不是数据记录文件</source>
        <translation>%1 is not a record file</translation>
    </message>
    <message>
        <source>%1 中没有可读的 NoModule 表 %2</source>
        <translation>%1 has no readable NoModule table %2</translation>
    </message>
    <message>
        <source>%1：已读取 %2 条记录，跳过 %3 行无法读取的数据</source>
        <translation>%1: %2 records read, %3 unreadable lines skipped</translation>
    </message>
    <message>
        <source>导出SVG</source>
        <translation>Export SVG</translation>
    </message>
    <message>
        <source>SVG 图片 (*.svg)</source>
        <translation>SVG images (*.svg)</translation>
    </message>
    <message>
        <source>导出PNG</source>
        <translation>Export PNG</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>曲线图已保存到 %1</source>
        <translation>Charts saved to %1</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>已把 %1 条记录保存到 %2</source>
        <translation>%1 records saved to %2</translation>
    </message>
</context>
<context>
    <name>qorbms</name>
    <message>
        <source>遥测数据表</source>
        <translation>Telemetry table</translation>
    </message>
    <message>
        <source>电芯电压统计表</source>
        <translation>Cell voltage statistics</translation>
    </message>
    <message>
        <source>电池正极状态</source>
        <translation>Battery positive state</translation>
    </message>
    <message>
        <source>电池剩余容量</source>
        <translation>Battery state of charge</translation>
    </message>
    <message>
        <source>剩余容量</source>
        <translation>State of charge</translation>
    </message>
    <message>
        <source>第%1节电芯均衡</source>
        <translation>Cell %1 balancing</translation>
    </message>
    <message>
        <source>自动查询数据行名</source>
        <translation>Auto query row names</translation>
    </message>
    <message>
        <source>自动查询数据表</source>
        <translation>Auto query table</translation>
    </message>
    <message>
        <source>自动查询数据表滚动条</source>
        <translation>Auto query table scroll bar</translation>
    </message>
    <message>
        <source>BMS参数总表</source>
        <translation>BMS parameter table</translation>
    </message>
    <message>
        <source>总电压高保护与恢复值表</source>
        <translation>Pack overvoltage protection and recovery</translation>
    </message>
    <message>
        <source>总电压低保护与恢复值表</source>
        <translation>Pack undervoltage protection and recovery</translation>
    </message>
    <message>
        <source>单体电压高保护与恢复值表</source>
        <translation>Cell overvoltage protection and recovery</translation>
    </message>
    <message>
        <source>单体电压低保护与恢复值表</source>
        <translation>Cell undervoltage protection and recovery</translation>
    </message>
    <message>
        <source>过流保护值表</source>
        <translation>Overcurrent protection values</translation>
    </message>
    <message>
        <source>过温保护与恢复值表</source>
        <translation>Overtemperature protection and recovery</translation>
    </message>
    <message>
        <source>低温保护与恢复值表</source>
        <translation>Undertemperature protection and recovery</translation>
    </message>
    <message>
        <source>并联模块序号</source>
        <translation>Parallel module number</translation>
    </message>
    <message>
        <source>历史告警记录表</source>
        <translation>Alarm history table</translation>
    </message>
    <message>
        <source>自动保存的TSBS数据表</source>
        <translation>Auto-saved TSBS data table</translation>
    </message>
    <message>
        <source>电压校准系数表</source>
        <translation>Voltage calibration coefficients</translation>
    </message>
    <message>
        <source>电流校准系数表</source>
        <translation>Current calibration coefficients</translation>
    </message>
    <message>
        <source>容量寿命表</source>
        <translation>Capacity and life table</translation>
    </message>
    <message>
        <source>运行历史表</source>
        <translation>Operating history table</translation>
    </message>
    <message>
        <source>软件版本表</source>
        <translation>Software version table</translation>
    </message>
    <message>
        <source>读出的序列号</source>
        <translation>Serial number read</translation>
    </message>
    <message>
        <source>要写入的序列号</source>
        <translation>Serial number to write</translation>
    </message>
    <message>
        <source>电压ADC值表</source>
        <translation>Voltage ADC values</translation>
    </message>
    <message>
        <source>电流ADC值表</source>
        <translation>Current ADC values</translation>
    </message>
    <message>
        <source>温度ADC值表</source>
        <translation>Temperature ADC values</translation>
    </message>
    <message>
        <source>提示信息记录</source>
        <translation>Message log</translation>
    </message>
    <message>
        <source>通信数据记录</source>
        <translation>Communication log</translation>
    </message>
    <message>
        <source>客户模块提示信息记录</source>
        <translation>Customer module message log</translation>
    </message>
    <message>
        <source>序列号登记表</source>
        <translation>Serial number register</translation>
    </message>
    <message>
        <source>功能页</source>
        <translation>Function pages</translation>
    </message>
    <message>
        <source>读取条数</source>
        <translation>Records to read</translation>
    </message>
    <message>
        <source>获取最近记录条数</source>
        <translation>Number of latest records to read</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>black</translation>
    </message>
    <message>
        <source>灰色</source>
        <translation>grey</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>red</translation>
    </message>
    <message>
        <source>黄色</source>
        <translation>yellow</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>green</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>blue</translation>
    </message>
    <message>
        <source>紫色</source>
        <translation>purple</translation>
    </message>
</context>
<context>
    <name>records</name>
    <message>
        <source>    序  号 </source>
        <translation>No.</translation>
    </message>
    <message>
        <source>       开 始 时 间</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>       结 束 时 间</source>
        <translation>End time</translation>
    </message>
    <message>
        <source>    模   式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>    电  流</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>    总电压</source>
        <translation>Pack V</translation>
    </message>
    <message>
        <source>    容  量</source>
        <translation>Capacity</translation>
    </message>
    <message>
        <source>       告 警 类 型</source>
        <translation>Alarm type</translation>
    </message>
    <message>
        <source>环境温度</source>
        <translation>Ambient</translation>
    </message>
    <message>
        <source>电池温度1</source>
        <translation>Batt T1</translation>
    </message>
    <message>
        <source>电池温度2</source>
        <translation>Batt T2</translation>
    </message>
    <message>
        <source>电池温度3</source>
        <translation>Batt T3</translation>
    </message>
    <message>
        <source>电池温度4</source>
        <translation>Batt T4</translation>
    </message>
    <message>
        <source>  电 压1</source>
        <translation>Cell 1</translation>
    </message>
    <message>
        <source>  电 压2</source>
        <translation>Cell 2</translation>
    </message>
    <message>
        <source>  电 压3</source>
        <translation>Cell 3</translation>
    </message>
    <message>
        <source>  电 压4</source>
        <translation>Cell 4</translation>
    </message>
    <message>
        <source>  电 压5</source>
        <translation>Cell 5</translation>
    </message>
    <message>
        <source>  电 压6</source>
        <translation>Cell 6</translation>
    </message>
    <message>
        <source>  电 压7</source>
        <translation>Cell 7</translation>
    </message>
    <message>
        <source>  电 压8</source>
        <translation>Cell 8</translation>
    </message>
    <message>
        <source>  电 压9</source>
        <translation>Cell 9</translation>
    </message>
    <message>
        <source>  电 压10</source>
        <translation>Cell 10</translation>
    </message>
    <message>
        <source>  电 压11</source>
        <translation>Cell 11</translation>
    </message>
    <message>
        <source>  电 压12</source>
        <translation>Cell 12</translation>
    </message>
    <message>
        <source>  电 压13</source>
        <translation>Cell 13</translation>
    </message>
    <message>
        <source>  电 压14</source>
        <translation>Cell 14</translation>
    </message>
    <message>
        <source>  电 压15</source>
        <translation>Cell 15</translation>
    </message>
    <message>
        <source>  电 压16</source>
        <translation>Cell 16</translation>
    </message>
    <message>
        <source>       记 录 时 间</source>
        <translation>Record time</translation>
    </message>
    <message>
        <source>     告    警    类    型   </source>
        <translation>Alarm type</translation>
    </message>
    <message>
        <source>在未出现数据查询成功提示前，请勿进行其他查询!</source>
        <translation>Start no other query until the read is reported complete!</translation>
    </message>
    <message>
        <source>创建历史警告记录文件出错！</source>
        <translation>Cannot create the alarm history file!</translation>
    </message>
    <message>
        <source>读取全部记录</source>
        <translation>Read All</translation>
    </message>
    <message>
        <source>读取部分记录</source>
        <translation>Read Recent</translation>
    </message>
    <message>
        <source>保存全部记录</source>
        <translation>Save All</translation>
    </message>
    <message>
        <source>擦除FLASh所有记录数据</source>
        <translation>Erase Flash</translation>
    </message>
    <message>
        <source>清空记录</source>
        <translation>Clear View</translation>
    </message>
    <message>
        <source>读取TSBS数据</source>
        <translation>Read Records</translation>
    </message>
    <message>
        <source>保存TSBS数据</source>
        <translation>Save Records</translation>
    </message>
    <message>
        <source>清除FLASH数据</source>
        <translation>Erase Flash</translation>
    </message>
    <message>
        <source>历史告警记录查询成功!</source>
        <translation>Alarm history read!</translation>
    </message>
    <message>
        <source>读取部分记录条数范围为0~256,请重新设置!</source>
        <translation>The count must be 0 to 256; enter it again!</translation>
    </message>
    <message>
        <source>将清空存储器中所有历史数据，请检测是否已保存所需数据!</source>
        <translation>This erases all history in the module. Have you saved what you need?</translation>
    </message>
    <message>
        <source>保存警告记录至</source>
        <translation>Save the alarm history to</translation>
    </message>
    <message>
        <source>历史警告记录(*.csv)</source>
        <translation>Alarm history (*.csv)</translation>
    </message>
    <message>
        <source>打开历史警告记录文件出错!</source>
        <translation>Cannot open the alarm history file!</translation>
    </message>
    <message>
        <source>自动保存TSBS记录查询成功!</source>
        <translation>Saved telemetry read!</translation>
    </message>
    <message>
        <source>将清空存储器中所有自动保存的TSBS数据，请检测是否已保存所需数据!</source>
        <translation>This erases all saved telemetry in the module. Have you saved what you need?</translation>
    </message>
    <message>
        <source>保存自动保存TSBS记录至</source>
        <translation>Save the saved telemetry to</translation>
    </message>
    <message>
        <source>自动保存TSBS记录(*.csv)</source>
        <translation>Saved telemetry (*.csv)</translation>
    </message>
    <message>
        <source>打开自动保存TSBS记录文件出错!</source>
        <translation>Cannot open the saved telemetry file!</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>读取部分记录设置</source>
        <translation>Read Recent Records</translation>
    </message>
    <message>
        <source>获取最近</source>
        <translation>Read the last</translation>
    </message>
    <message>
        <source>条记录</source>
        <translation>records</translation>
    </message>
    <message>
        <source>关机</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>首次上电</source>
        <translation>First power-up</translation>
    </message>
    <message>
        <source>面板开关关</source>
        <translation>Panel switch off</translation>
    </message>
    <message>
        <source>空闲</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>Cell 欠压</source>
        <translation>Cell under-voltage</translation>
    </message>
    <message>
        <source>Batt 欠压</source>
        <translation>Batt under-voltage</translation>
    </message>
    <message>
        <source>放电短路</source>
        <translation>Discharge short circuit</translation>
    </message>
    <message>
        <source>进入Boot 区</source>
        <translation>Entered boot area</translation>
    </message>
    <message>
        <source>软件复位</source>
        <translation>Software reset</translation>
    </message>
    <message>
        <source>反接</source>
        <translation>Reverse connection</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Abnormal</translation>
    </message>
    <message>
        <source>多重退出/未定义</source>
        <translation>Several reasons / undefined</translation>
    </message>
    <message>
        <source>正在等待模块发送记录…</source>
        <translation>Waiting for the module to send records…</translation>
    </message>
    <message>
        <source>正在读取记录…</source>
        <translation>Reading records…</translation>
    </message>
    <message>
        <source>%1 / %2 条记录，正在等待模块发送记录…</source>
        <translation>%1 / %2 records, waiting for the module to send more…</translation>
    </message>
    <message>
        <source>%1 / %2 条记录</source>
        <translation>%1 / %2 records</translation>
    </message>
    <message>
        <source>%1 / %2 条记录，每秒 %3 条，还剩 %4 s</source>
        <translation>%1 / %2 records, %3 per second, %4 s left</translation>
    </message>
</context>
<context>
    <name>report</name>
    <message>
        <source>其他参数</source>
        <translation>Other parameters</translation>
    </message>
    <message>
        <source>第 %1 页，共 %2 页</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>单体电压（压差 %1 mV）</source>
        <translation>Cell voltages (spread %1 mV)</translation>
    </message>
    <message>
        <source>单体电压</source>
        <translation>Cell voltage</translation>
    </message>
    <message>
        <source>最低：第 %1 节 %2 mV</source>
        <translation>Lowest: cell %1, %2 mV</translation>
    </message>
    <message>
        <source>最高：第 %1 节 %2 mV</source>
        <translation>Highest: cell %1, %2 mV</translation>
    </message>
    <message>
        <source>电芯</source>
        <translation>Cell</translation>
    </message>
    <message>
        <source>告警时间线（按开始时间）</source>
        <translation>Alarm time line (by start time)</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>总电压与电流</source>
        <translation>Pack voltage and current</translation>
    </message>
    <message>
        <source>总电压 (V)</source>
        <translation>Pack voltage (V)</translation>
    </message>
    <message>
        <source>电流 (A)</source>
        <translation>Current (A)</translation>
    </message>
    <message>
        <source>最低与最高单体电压</source>
        <translation>Lowest and highest cell voltage</translation>
    </message>
    <message>
        <source>最低单体 (mV)</source>
        <translation>Lowest cell (mV)</translation>
    </message>
    <message>
        <source>最高单体 (mV)</source>
        <translation>Highest cell (mV)</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperatures</translation>
    </message>
    <message>
        <source>环境温度</source>
        <translation>Ambient</translation>
    </message>
    <message>
        <source>电池温度 %1</source>
        <translation>Cell temperature %1</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>位 %1</source>
        <translation>bit %1</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>电池模块服务报告</source>
        <translation>Battery module service report</translation>
    </message>
    <message>
        <source>序列号 %1</source>
        <translation>Serial number %1</translation>
    </message>
    <message>
        <source>序列号未知</source>
        <translation>Serial number unknown</translation>
    </message>
    <message>
        <source>快照 %1，报告由 qorbms %2 于 %3 生成</source>
        <translation>Snapshot of %1, report made by qorbms %2 on %3</translation>
    </message>
    <message>
        <source>时间未知</source>
        <translation>unknown time</translation>
    </message>
    <message>
        <source>快照中缺少或损坏的内容</source>
        <translation>Missing or broken in the snapshot</translation>
    </message>
    <message>
        <source>模块与快照</source>
        <translation>Module and snapshot</translation>
    </message>
    <message>
        <source>快照格式</source>
        <translation>Snapshot format</translation>
    </message>
    <message>
        <source>报告工具</source>
        <translation>Report made by</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>状态字</source>
        <translation>Status words</translation>
    </message>
    <message>
        <source>电池状态</source>
        <translation>Battery state</translation>
    </message>
    <message>
        <source>告警</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>保护</source>
        <translation>Protections</translation>
    </message>
    <message>
        <source>故障</source>
        <translation>Faults</translation>
    </message>
    <message>
        <source>其他状态</source>
        <translation>Other states</translation>
    </message>
    <message>
        <source>均衡中的电芯</source>
        <translation>Cells balancing</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set-up</translation>
    </message>
    <message>
        <source>与标准参数文件 %1 比较：%2 项不同（标出）</source>
        <translation>Against the golden parameter file %1: %2 differ (marked)</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>标准值</source>
        <translation>Golden</translation>
    </message>
    <message>
        <source>历史</source>
        <translation>History</translation>
    </message>
    <message>
        <source>trace.txt：%1 行</source>
        <translation>trace.txt: %1 lines</translation>
    </message>
    <message>
        <source>历史告警记录（%1 条）</source>
        <translation>Alarm history (%1 records)</translation>
    </message>
    <message>
        <source>模块中没有历史告警记录。</source>
        <translation>The module holds no alarm records.</translation>
    </message>
    <message>
        <source>%1 条记录的开始时间不是日期，不在时间线上。</source>
        <translation>%1 records have no date as their start and are not on the time line.</translation>
    </message>
    <message>
        <source>告警类型</source>
        <translation>Alarm type</translation>
    </message>
    <message>
        <source>记录数</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>自动保存记录（%1 条）</source>
        <translation>Auto-saved records (%1)</translation>
    </message>
    <message>
        <source>模块中没有自动保存记录。</source>
        <translation>The module holds no auto-saved records.</translation>
    </message>
    <message>
        <source>没有带日期的自动保存记录。</source>
        <translation>No auto-saved record has a date.</translation>
    </message>
    <message>
        <source>工具版本</source>
        <translation>Tool</translation>
    </message>
    <message>
        <source>主机</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>快照时间</source>
        <translation>Snapshot taken</translation>
    </message>
    <message>
        <source>快照用时</source>
        <translation>Snapshot took</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>时钟偏差（模块减主机）</source>
        <translation>Clock drift (module minus host)</translation>
    </message>
    <message>
        <source>遥测</source>
        <translation>Telemetry</translation>
    </message>
    <message>
        <source>保护参数</source>
        <translation>Protection parameters</translation>
    </message>
    <message>
        <source>校准值（K/B）</source>
        <translation>Calibration values (K/B)</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>模块时钟</source>
        <translation>Module clock</translation>
    </message>
    <message>
        <source>过流保护延时</source>
        <translation>Over-current delays</translation>
    </message>
    <message>
        <source>额定容量</source>
        <translation>Rated capacity</translation>
    </message>
    <message>
        <source>ADC 值</source>
        <translation>ADC values</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>运行历史</source>
        <translation>Run history</translation>
    </message>
    <message>
        <source>历史告警记录</source>
        <translation>Alarm history</translation>
    </message>
    <message>
        <source>自动保存记录</source>
        <translation>Auto-saved records</translation>
    </message>
    <message>
        <source>帧记录</source>
        <translation>Frame trace</translation>
    </message>
    <message>
        <source>快照文件</source>
        <translation>Snapshot file</translation>
    </message>
    <message>
        <source>文件 %1 不在快照文件夹中</source>
        <translation>the file %1 is not in the snapshot folder</translation>
    </message>
    <message>
        <source>%1 不是记录文件（第一行不是它的表头）</source>
        <translation>%1 is not a record file (its first line is not its header)</translation>
    </message>
    <message>
        <source>%1 中有 %2 行无法读取</source>
        <translation>%2 lines of %1 cannot be read</translation>
    </message>
    <message>
        <source>缺少</source>
        <translation>missing</translation>
    </message>
    <message>
        <source>已损坏</source>
        <translation>broken</translation>
    </message>
    <message>
        <source>不完整</source>
        <translation>incomplete</translation>
    </message>
    <message>
        <source>%1（%2）：%3</source>
        <translation>%1 (%2): %3</translation>
    </message>
    <message>
        <source>%1 不是 JSON：%2（第 %3 个字节）</source>
        <translation>%1 is not JSON: %2 (at byte %3)</translation>
    </message>
    <message>
        <source>%1 不是 JSON 对象</source>
        <translation>%1 is not a JSON object</translation>
    </message>
    <message>
        <source>快照文件缺少或已损坏</source>
        <translation>snapshot.json is missing or broken</translation>
    </message>
    <message>
        <source>快照文件中没有这一项</source>
        <translation>snapshot.json does not hold this item</translation>
    </message>
    <message>
        <source>快照文件中的这一项没有可读的值</source>
        <translation>snapshot.json holds no readable value of this item</translation>
    </message>
    <message>
        <source>只有 %1 个参数</source>
        <translation>only %1 parameters</translation>
    </message>
    <message>
        <source>%1 不是快照文件夹中的普通文件</source>
        <translation>%1 is not a regular file inside the snapshot folder</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>cannot read %1: %2</translation>
    </message>
</context>
<context>
    <name>serial</name>
    <message>
        <source>串口设置</source>
        <translation>Serial Port</translation>
    </message>
    <message>
        <source>确定并打开串口</source>
        <translation>OK and Open Port</translation>
    </message>
    <message>
        <source>串口号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>数据位：</source>
        <translation>Data bits:</translation>
    </message>
    <message>
        <source>校验位：</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>停止位：</source>
        <translation>Stop bits:</translation>
    </message>
</context>
<context>
    <name>serial_numbers</name>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>读序列号</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>写序列号</source>
        <translation>Write</translation>
    </message>
</context>
<context>
    <name>status</name>
    <message>
        <source>Pack过压保护</source>
        <translation>Pack over-voltage protection</translation>
    </message>
    <message>
        <source>Batt过压保护</source>
        <translation>Batt over-voltage protection</translation>
    </message>
    <message>
        <source>Cell过压保护</source>
        <translation>Cell over-voltage protection</translation>
    </message>
    <message>
        <source>Pack欠压保护</source>
        <translation>Pack under-voltage protection</translation>
    </message>
    <message>
        <source>Batt欠压保护</source>
        <translation>Batt under-voltage protection</translation>
    </message>
    <message>
        <source>Cell欠压保护</source>
        <translation>Cell under-voltage protection</translation>
    </message>
    <message>
        <source>充电过流保护</source>
        <translation>Charge over-current protection</translation>
    </message>
    <message>
        <source>放电过流保护</source>
        <translation>Discharge over-current protection</translation>
    </message>
    <message>
        <source>充电高温保护</source>
        <translation>Charge over-temperature protection</translation>
    </message>
    <message>
        <source>放电高温保护</source>
        <translation>Discharge over-temperature protection</translation>
    </message>
    <message>
        <source>充电低温保护</source>
        <translation>Charge under-temperature protection</translation>
    </message>
    <message>
        <source>放电低温保护</source>
        <translation>Discharge under-temperature protection</translation>
    </message>
    <message>
        <source>容量过低保护</source>
        <translation>Low capacity protection</translation>
    </message>
    <message>
        <source>充电短路保护</source>
        <translation>Charge short-circuit protection</translation>
    </message>
    <message>
        <source>短路保护</source>
        <translation>Short-circuit protection</translation>
    </message>
    <message>
        <source>反接保护</source>
        <translation>Reverse connection protection</translation>
    </message>
    <message>
        <source>低温充电过流保护</source>
        <translation>Cold charge over-current protection</translation>
    </message>
    <message>
        <source>低温充电过压保护</source>
        <translation>Cold charge over-voltage protection</translation>
    </message>
    <message>
        <source>并联短路保护</source>
        <translation>Parallel short-circuit protection</translation>
    </message>
    <message>
        <source>电压传感器故障</source>
        <translation>Voltage sensor fault</translation>
    </message>
    <message>
        <source>温度传感器故障</source>
        <translation>Temperature sensor fault</translation>
    </message>
    <message>
        <source>充电回路故障</source>
        <translation>Charge circuit fault</translation>
    </message>
    <message>
        <source>放电回路故障</source>
        <translation>Discharge circuit fault</translation>
    </message>
    <message>
        <source>电芯损坏</source>
        <translation>Cell damaged</translation>
    </message>
    <message>
        <source>加热器故障</source>
        <translation>Heater fault</translation>
    </message>
    <message>
        <source>寿命终止</source>
        <translation>End of life</translation>
    </message>
    <message>
        <source>面板开关关闭</source>
        <translation>Panel switch off</translation>
    </message>
    <message>
        <source>限流充电回路故障</source>
        <translation>Limited-charge circuit fault</translation>
    </message>
    <message>
        <source>反接失效</source>
        <translation>Reverse connection failure</translation>
    </message>
    <message>
        <source>IC采样通信失败</source>
        <translation>Sampling IC communication failure</translation>
    </message>
    <message>
        <source>IC休眠失败</source>
        <translation>IC sleep failure</translation>
    </message>
    <message>
        <source>空闲</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>充电</source>
        <translation>Charge</translation>
    </message>
    <message>
        <source>放电</source>
        <translation>Discharge</translation>
    </message>
    <message>
        <source>满充</source>
        <translation>Full</translation>
    </message>
    <message>
        <source>未定义位</source>
        <translation>Undefined bit </translation>
    </message>
</context>
<context>
    <name>telemetry</name>
    <message>
        <source>序    号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>容量</source>
        <translation>Capacity</translation>
    </message>
    <message>
        <source>      读取条数：</source>
        <translation>Count:</translation>
    </message>
    <message>
        <source> 自动保存并清空</source>
        <translation>Save and clear automatically</translation>
    </message>
    <message>
        <source>不可输入非数字字符！</source>
        <translation>Only digits can be entered!</translation>
    </message>
    <message>
        <source>Pack过压</source>
        <translation>Pack overvoltage</translation>
    </message>
    <message>
        <source>电池组过压</source>
        <translation>Battery overvoltage</translation>
    </message>
    <message>
        <source>单体电芯过压</source>
        <translation>Cell overvoltage</translation>
    </message>
    <message>
        <source>Pack欠压</source>
        <translation>Pack undervoltage</translation>
    </message>
    <message>
        <source>电池组欠压</source>
        <translation>Battery undervoltage</translation>
    </message>
    <message>
        <source>单体电芯欠压</source>
        <translation>Cell undervoltage</translation>
    </message>
    <message>
        <source>充电过流</source>
        <translation>Charge overcurrent</translation>
    </message>
    <message>
        <source>放电过流</source>
        <translation>Discharge overcurrent</translation>
    </message>
    <message>
        <source>充电高温</source>
        <translation>Charge overtemp.</translation>
    </message>
    <message>
        <source>放电高温</source>
        <translation>Discharge overtemp.</translation>
    </message>
    <message>
        <source>充电低温</source>
        <translation>Charge low temp.</translation>
    </message>
    <message>
        <source>放电低温</source>
        <translation>Discharge low temp.</translation>
    </message>
    <message>
        <source>容量低</source>
        <translation>Low capacity</translation>
    </message>
    <message>
        <source>充电短路</source>
        <translation>Charge short circuit</translation>
    </message>
    <message>
        <source>放电短路</source>
        <translation>Discharge short circuit</translation>
    </message>
    <message>
        <source>反接</source>
        <translation>Reverse polarity</translation>
    </message>
    <message>
        <source>低温充电过流0</source>
        <translation>Cold charge OC 0</translation>
    </message>
    <message>
        <source>低温充电过流1</source>
        <translation>Cold charge OC 1</translation>
    </message>
    <message>
        <source>低温充电过压</source>
        <translation>Cold charge OV</translation>
    </message>
    <message>
        <source>电压传感器失效</source>
        <translation>Voltage sensor</translation>
    </message>
    <message>
        <source>温度传感器失效</source>
        <translation>Temperature sensor</translation>
    </message>
    <message>
        <source>充电管失效</source>
        <translation>Charge switch</translation>
    </message>
    <message>
        <source>放电管失效</source>
        <translation>Discharge switch</translation>
    </message>
    <message>
        <source>电芯损坏</source>
        <translation>Cell damaged</translation>
    </message>
    <message>
        <source>加热器失效</source>
        <translation>Heater</translation>
    </message>
    <message>
        <source>寿命终止</source>
        <translation>End of life</translation>
    </message>
    <message>
        <source>面板开关关闭</source>
        <translation>Panel switch off</translation>
    </message>
    <message>
        <source>限流充电回路失效</source>
        <translation>Current-limit loop</translation>
    </message>
    <message>
        <source>加热器</source>
        <translation>Heater</translation>
    </message>
    <message>
        <source>满充计时</source>
        <translation>Full-charge timer</translation>
    </message>
    <message>
        <source>电压校准</source>
        <translation>Voltage calibrated</translation>
    </message>
    <message>
        <source>电流校准</source>
        <translation>Current calibrated</translation>
    </message>
    <message>
        <source>充电限流</source>
        <translation>Charge limit</translation>
    </message>
    <message>
        <source>空闲</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>充电</source>
        <translation>Charging</translation>
    </message>
    <message>
        <source>放电</source>
        <translation>Discharging</translation>
    </message>
    <message>
        <source>满电</source>
        <translation>Full</translation>
    </message>
    <message>
        <source>PACK  电压</source>
        <translation>PACK voltage</translation>
    </message>
    <message>
        <source>【mV】</source>
        <translation>[mV]</translation>
    </message>
    <message>
        <source>BATT  电压</source>
        <translation>BATT voltage</translation>
    </message>
    <message>
        <source>第【1】节电压</source>
        <translation>Cell 1</translation>
    </message>
    <message>
        <source>第【2】节电压</source>
        <translation>Cell 2</translation>
    </message>
    <message>
        <source>第【3】节电压</source>
        <translation>Cell 3</translation>
    </message>
    <message>
        <source>第【4】节电压</source>
        <translation>Cell 4</translation>
    </message>
    <message>
        <source>第【5】节电压</source>
        <translation>Cell 5</translation>
    </message>
    <message>
        <source>第【6】节电压</source>
        <translation>Cell 6</translation>
    </message>
    <message>
        <source>第【7】节电压</source>
        <translation>Cell 7</translation>
    </message>
    <message>
        <source>第【8】节电芯</source>
        <translation>Cell 8</translation>
    </message>
    <message>
        <source>第【9】节电压</source>
        <translation>Cell 9</translation>
    </message>
    <message>
        <source>第【10】节电压</source>
        <translation>Cell 10</translation>
    </message>
    <message>
        <source>第【11】节电压</source>
        <translation>Cell 11</translation>
    </message>
    <message>
        <source>第【12】节电压</source>
        <translation>Cell 12</translation>
    </message>
    <message>
        <source>第【13】节电压</source>
        <translation>Cell 13</translation>
    </message>
    <message>
        <source>第【14】节电压</source>
        <translation>Cell 14</translation>
    </message>
    <message>
        <source>第【15】节电压</source>
        <translation>Cell 15</translation>
    </message>
    <message>
        <source>第【16】节电压</source>
        <translation>Cell 16</translation>
    </message>
    <message>
        <source>电    流</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>【mA】</source>
        <translation>[mA]</translation>
    </message>
    <message>
        <source>第【1】个温度</source>
        <translation>Temperature 1</translation>
    </message>
    <message>
        <source>【℃】</source>
        <translation>[°C]</translation>
    </message>
    <message>
        <source>第【2】个温度</source>
        <translation>Temperature 2</translation>
    </message>
    <message>
        <source>第【3】个温度</source>
        <translation>Temperature 3</translation>
    </message>
    <message>
        <source>第【4】个温度</source>
        <translation>Temperature 4</translation>
    </message>
    <message>
        <source>第【5】个温度</source>
        <translation>Temperature 5</translation>
    </message>
    <message>
        <source>第【6】个温度</source>
        <translation>Temperature 6</translation>
    </message>
    <message>
        <source>第【7】个温度</source>
        <translation>Temperature 7</translation>
    </message>
    <message>
        <source>第【8】个温度</source>
        <translation>Temperature 8</translation>
    </message>
    <message>
        <source>其他信息</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>告警状态</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>保护状态</source>
        <translation>Protections</translation>
    </message>
    <message>
        <source>失效状态</source>
        <translation>Failures</translation>
    </message>
    <message>
        <source>均衡状态</source>
        <translation>Balancing</translation>
    </message>
    <message>
        <source>电池状态</source>
        <translation>Battery state</translation>
    </message>
    <message>
        <source>SOC</source>
        <translation>SOC</translation>
    </message>
    <message>
        <source>【%】</source>
        <translation>[%]</translation>
    </message>
    <message>
        <source>容量保持率</source>
        <translation>SOH</translation>
    </message>
    <message>
        <source>放电次数</source>
        <translation>Cycles</translation>
    </message>
    <message>
        <source>【Times】</source>
        <translation>[times]</translation>
    </message>
    <message>
        <source>总放电容量</source>
        <translation>Total out</translation>
    </message>
    <message>
        <source>【AH】</source>
        <translation>[Ah]</translation>
    </message>
    <message>
        <source>记录时间</source>
        <translation>Record time</translation>
    </message>
    <message>
        <source>电芯电压平均值</source>
        <translation>Average cell voltage</translation>
    </message>
    <message>
        <source>最大压差值</source>
        <translation>Largest difference</translation>
    </message>
    <message>
        <source>最高电压电芯</source>
        <translation>Highest cell</translation>
    </message>
    <message>
        <source>最低电压电芯</source>
        <translation>Lowest cell</translation>
    </message>
    <message>
        <source> 【mV】</source>
        <translation> [mV]</translation>
    </message>
    <message>
        <source> 【节】</source>
        <translation> [cell]</translation>
    </message>
    <message>
        <source>告警         信     息          保护</source>
        <translation>Alarm       State        Protection</translation>
    </message>
    <message>
        <source>左列黄灯告警，右列红灯保护</source>
        <translation>Left: yellow for an alarm; right: red for a protection</translation>
    </message>
    <message>
        <source>绿灯正常，红灯失效</source>
        <translation>Green: normal; red: failed</translation>
    </message>
    <message>
        <source>未校准红灯亮，已校准灭</source>
        <translation>Red while not calibrated, off once calibrated</translation>
    </message>
    <message>
        <source>均衡信息</source>
        <translation>Balancing</translation>
    </message>
    <message>
        <source>剩余容量</source>
        <translation>Remaining capacity</translation>
    </message>
    <message>
        <source>单次查询：</source>
        <translation>Single query:</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>自动轮询：</source>
        <translation>Auto polling:</translation>
    </message>
    <message>
        <source>      周期设置：</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>【S】</source>
        <translation>[s]</translation>
    </message>
    <message>
        <source>创建数据记录文件出错！</source>
        <translation>Cannot create the record file!</translation>
    </message>
    <message>
        <source>打开数据记录文件出错！</source>
        <translation>Cannot open the record file!</translation>
    </message>
    <message>
        <source>数据记录文件恢复写入！</source>
        <translation>Record file written again!</translation>
    </message>
    <message>
        <source>数据库恢复写入！</source>
        <translation>Database written again!</translation>
    </message>
</context>
<context>
    <name>widgets</name>
    <message>
        <source>请先关闭自动查询！</source>
        <translation>Stop the automatic query first!</translation>
    </message>
    <message>
        <source>保存并清空    </source>
        <translation>Save and Clear</translation>
    </message>
</context>
</TS>
